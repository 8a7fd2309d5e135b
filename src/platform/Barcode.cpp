#include "platform/Barcode.h"
#include "platform/Canvas.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <zint.h>

namespace {

// How a list entry reaches libzint. Wide: the width in modules libzint gives a wide bar or space
// of a symbology with two element widths (0 for the others), which Ratio replaces.
struct TSymbology {
    const char* name;
    const char* longName; // in messages
    int zint;
    int wide;
    bool optionalCheck; // libzint adds a check digit on request (option_2 = 1)
};

const TSymbology Symbologies[bcTypeCount] = {
    {"Code_2_5_interleaved", "Interleaved 2 of 5", BARCODE_C25INTER, 3, true},
    {"Code_2_5_industrial", "Industrial 2 of 5", BARCODE_C25IND, 3, true},
    {"Code_2_5_matrix", "Matrix 2 of 5", BARCODE_C25STANDARD, 3, true},
    {"Code39", "Code 39", BARCODE_CODE39, 2, true},
    {"Code39Extended", "Code 39 Extended", BARCODE_EXCODE39, 2, true},
    {"Code128A", "Code 128 subset A", BARCODE_CODE128, 0, false},
    {"Code128B", "Code 128 subset B", BARCODE_CODE128B, 0, false}, // libzint keeps it in subset B
    {"Code128C", "Code 128 subset C", BARCODE_CODE128, 0, false},
    {"Code93", "Code 93", BARCODE_CODE93, 0, false},
    {"Code93Extended", "Code 93 Extended", BARCODE_CODE93, 0, false},
    {"CodeMSI", "MSI Plessey", BARCODE_MSI_PLESSEY, 2, true},
    {"CodePostNet", "PostNet", BARCODE_POSTNET, 0, false},
    {"CodeCodabar", "Codabar", BARCODE_CODABAR, 2, true},
    {"CodeEAN8", "EAN-8", BARCODE_EANX, 0, false},
    {"CodeEAN13", "EAN-13", BARCODE_EANX, 0, false},
    {"CodeUPC_A", "UPC-A", BARCODE_UPCA, 0, false},
    {"CodeUPC_E0", "UPC-E (number system 0)", BARCODE_UPCE, 0, false},
    {"CodeUPC_E1", "UPC-E (number system 1)", BARCODE_UPCE, 0, false},
    {"CodeUPC_Supp2", "UPC 2-digit add-on", BARCODE_EANX, 0, false},
    {"CodeUPC_Supp5", "UPC 5-digit add-on", BARCODE_EANX, 0, false},
    {"CodeEAN128A", "GS1-128", BARCODE_GS1_128, 0, false},
    {"CodeEAN128B", "GS1-128", BARCODE_GS1_128, 0, false},
    {"CodeEAN128C", "GS1-128", BARCODE_GS1_128, 0, false},
};

// What libzint is asked to encode, or why the text cannot be encoded in the chosen symbology.
struct TRequest {
    int symbology = 0;
    QString data;
    int inputMode = UNICODE_MODE;
    int option2 = 0;
    QString error;
};

bool AllDigits(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Code 39 and Code 93 without their extended character sets.
bool InCode39Set(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || QStringLiteral(" -.$/+%").contains(c);
}

QString WrongLength(const TSymbology& s, const QString& lengths)
{
    return QStringLiteral("Input wrong length for %1 (%2)").arg(QString::fromLatin1(s.longName), lengths);
}

QString InvalidCharacter(const TSymbology& s, const QString& allowed)
{
    return QStringLiteral("Invalid character in data for %1 (%2 only)").arg(QString::fromLatin1(s.longName), allowed);
}

// The length rule of an EAN or UPC symbol: so many digits without the check digit, one more with
// it; UPC-E data may leave out its number system, which must otherwise be the given one.
struct TEanRule {
    int plain;
    int checkSymbology;
    const char* lengths;
    QChar numberSystem = QChar();
};

// EAN and UPC: the main digits with their length checked, an add-on after "+" kept. Data with
// other characters than digits and "+" goes to libzint, which names the fault; everything else
// is checked here, since libzint pads short data and would take EAN-8 data for an EAN-13.
void PrepareEanUpc(TRequest& r, const TSymbology& s, const QString& text, const TEanRule& rule)
{
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'+' || (c >= u'0' && c <= u'9'); }))
        return;
    const qsizetype plus = text.indexOf(u'+');
    QString main = plus < 0 ? text : text.left(plus);
    const QString addOn = plus < 0 ? QString() : text.mid(plus + 1);
    if (plus >= 0 && !(AllDigits(addOn) && (addOn.size() == 2 || addOn.size() == 5))) {
        r.error = QStringLiteral("Add-on wrong length for %1 (2 or 5 digits)").arg(QString::fromLatin1(s.longName));
        return;
    }
    if (!rule.numberSystem.isNull()) {
        if (main.size() == rule.plain - 1)
            main.prepend(rule.numberSystem);
        else if (!main.isEmpty() && main.front() != rule.numberSystem) {
            r.error = QStringLiteral("Invalid number system for %1 (the data starts with %2)")
                          .arg(QString::fromLatin1(s.longName), rule.numberSystem);
            return;
        }
    }
    if (main.size() == rule.plain)
        r.symbology = s.zint;
    else if (main.size() == rule.plain + 1)
        r.symbology = rule.checkSymbology;
    else {
        r.error = WrongLength(s, QString::fromLatin1(rule.lengths));
        return;
    }
    r.data = plus < 0 ? main : main + QLatin1Char('+') + addOn;
}

TRequest Prepare(int typ, const QString& text, bool check)
{
    const TSymbology& s = Symbologies[typ];
    TRequest r;
    r.symbology = s.zint;
    r.data = text;
    if (s.optionalCheck && check)
        r.option2 = 1; // the symbology's check digit; for MSI Plessey the modulo 10 one
    switch (typ) {
    case bcCode39:
    case bcCode93:
        if (!std::all_of(text.begin(), text.end(), InCode39Set))
            r.error = InvalidCharacter(s, QStringLiteral("uppercase letters, digits, space and \"-.$/+%\""));
        break;
    case bcCode128A:
        if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 96; }))
            r.error = InvalidCharacter(s, QStringLiteral("uppercase letters, digits, punctuation and control characters"));
        break;
    case bcCode128B:
        if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() < 128; }))
            r.error = InvalidCharacter(s, QStringLiteral("printable ASCII characters"));
        break;
    case bcCode128C:
        if (!text.isEmpty() && !AllDigits(text))
            r.error = InvalidCharacter(s, QStringLiteral("digits"));
        else if (text.size() % 2 != 0)
            r.error = WrongLength(s, QStringLiteral("an even number of digits"));
        break;
    case bcCodeCodabar: {
        // Start and stop characters are A, B, C or D; data without them gets A and B.
        auto isStartStop = [](QChar c) { return QStringLiteral("ABCDabcd").contains(c); };
        if (!text.isEmpty() && !(isStartStop(text.front()) && isStartStop(text.back())))
            r.data = QLatin1Char('A') + text + QLatin1Char('B');
        break;
    }
    case bcCodeEAN8:
        PrepareEanUpc(r, s, text, {7, BARCODE_EANX_CHK, "7 digits, or 8 with the check digit"});
        break;
    case bcCodeEAN13:
        PrepareEanUpc(r, s, text, {12, BARCODE_EANX_CHK, "12 digits, or 13 with the check digit"});
        break;
    case bcCodeUPC_A:
        PrepareEanUpc(r, s, text, {11, BARCODE_UPCA_CHK, "11 digits, or 12 with the check digit"});
        break;
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
        PrepareEanUpc(r, s, text,
                      {7, BARCODE_UPCE_CHK, "6 or 7 digits, or 8 with the check digit",
                       QLatin1Char(typ == bcCodeUPC_E0 ? '0' : '1')});
        break;
    case bcCodeUPC_Supp2:
    case bcCodeUPC_Supp5: {
        const int digits = typ == bcCodeUPC_Supp2 ? 2 : 5;
        if (!AllDigits(text))
            r.error = text.isEmpty() ? QString() : InvalidCharacter(s, QStringLiteral("digits"));
        else if (text.size() != digits)
            r.error = WrongLength(s, QStringLiteral("%1 digits").arg(digits));
        break;
    }
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C:
        r.inputMode = GS1_MODE | (text.startsWith(u'(') ? GS1PARENS_MODE : 0);
        break;
    default: break;
    }
    return r;
}

} // namespace

const QStringList& TBarcode::TypeNames()
{
    static const QStringList names = [] {
        QStringList l;
        for (const TSymbology& s : Symbologies)
            l << QString::fromLatin1(s.name);
        return l;
    }();
    return names;
}

TBarcode::TBarcode(TComponent* owner) : TComponent(owner) {}

TBarcode::~TBarcode() = default;

void TBarcode::SetText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    dirty_ = true;
}

bool TBarcode::SetTyp(int typ)
{
    if (typ < 0 || typ >= bcTypeCount)
        return false;
    dirty_ = dirty_ || typ != typ_;
    typ_ = typ;
    return true;
}

bool TBarcode::SetShowText(int showText)
{
    if (showText < bNone || showText > bBoth)
        return false;
    showText_ = showText;
    return true;
}

void TBarcode::SetChecksum(bool on)
{
    dirty_ = dirty_ || on != checksum_;
    checksum_ = on;
}

bool TBarcode::SetCheckSumMethod(int method)
{
    if (method != csmNone && method != csmModulo10)
        return false;
    dirty_ = dirty_ || method != checkSumMethod_;
    checkSumMethod_ = method;
    return true;
}

bool TBarcode::SetAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return false;
    angle_ = degrees;
    return true;
}

bool TBarcode::SetModul(int modul)
{
    if (modul <= 0)
        return false;
    modul_ = std::min(modul, MaxModul);
    return true;
}

bool TBarcode::SetRatio(double ratio)
{
    if (!std::isfinite(ratio) || ratio <= 0)
        return false;
    const double limited = std::clamp(ratio, MinRatio, MaxRatio);
    dirty_ = dirty_ || limited != ratio_;
    ratio_ = limited;
    return true;
}

bool TBarcode::SetScaleY(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return false;
    scaleY_ = scale;
    return true;
}

const TBarcode::Encoding& TBarcode::Current() const
{
    if (dirty_) {
        Encode();
        dirty_ = false;
    }
    return encoding_;
}

void TBarcode::Encode() const
{
    Encoding e;
    const TSymbology& sym = Symbologies[typ_];
    const TRequest r = Prepare(typ_, text_, checksum_ && checkSumMethod_ != csmNone);
    if (!r.error.isEmpty()) {
        e.error = r.error;
        encoding_ = std::move(e);
        return;
    }
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s) {
        e.error = QStringLiteral("Out of memory");
        encoding_ = std::move(e);
        return;
    }
    s->symbology = r.symbology;
    s->input_mode = r.inputMode;
    s->option_2 = r.option2;
    s->output_options = BARCODE_NO_QUIET_ZONES;
    s->warn_level = WARN_FAIL_ALL; // a symbol that breaks its standard (a PostNet of 10 digits) is refused
    s->scale = 0.5f;               // vector coordinates in modules
    s->show_hrt = 1;
    const QByteArray data = r.data.toUtf8();
    int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(s.get(), 0);
    if (rc >= ZINT_ERROR || !s->vector) {
        e.error = QString::fromUtf8(s->errtxt);
        if (e.error.isEmpty())
            e.error = QStringLiteral("The data cannot be encoded in %1").arg(QString::fromLatin1(sym.longName));
        encoding_ = std::move(e);
        return;
    }

    e.valid = true;
    e.code = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
    if (e.code.isEmpty())
        e.code = r.data; // PostNet writes no text of its own
    e.width = s->vector->width;
    std::map<long, int> bottoms; // how many bars end at each height, in hundredths of a module
    e.barTop = s->vector->height;
    for (const zint_vector_rect* q = s->vector->rectangles; q; q = q->next) {
        e.bars.push_back({q->x, q->y, q->width, q->height});
        e.barTop = std::min<double>(e.barTop, q->y);
        ++bottoms[std::lround((q->y + q->height) * 100)];
    }
    // The common bar bottom is the one most bars share; guard bars reach further down.
    const auto common = std::max_element(bottoms.begin(), bottoms.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    e.barBottom = common == bottoms.end() ? e.barTop + 1 : common->first / 100.0;
    for (const zint_vector_string* t = s->vector->strings; t; t = t->next)
        e.captions.push_back({QString::fromUtf8(reinterpret_cast<const char*>(t->text)), t->x, t->y, t->width, t->halign});
    if (e.captions.empty())
        e.captions.push_back({e.code, e.width / 2, e.barBottom + 1, e.width, 0});

    // Symbologies with two element widths: every run of modules becomes a narrow or a wide
    // element of Ratio narrow widths (longer runs, such as a start bar of four, in proportion).
    if (sym.wide > 1 && s->rows == 1) {
        const int n = s->width;
        e.edges.assign(size_t(n) + 1, 0.0);
        auto module = [&](int i) { return (s->encoded_data[0][i >> 3] >> (i & 7)) & 1; };
        for (int start = 0; start < n;) {
            int end = start + 1;
            while (end < n && module(end) == module(start))
                ++end;
            const int run = end - start;
            const double width = 1 + (run - 1) * (ratio_ - 1) / (sym.wide - 1);
            for (int j = 1; j <= run; ++j)
                e.edges[size_t(start + j)] = e.edges[size_t(start)] + width * j / run;
            start = end;
        }
    }
    encoding_ = std::move(e);
}

double TBarcode::MapX(double x) const
{
    const std::vector<double>& edges = encoding_.edges;
    if (edges.size() < 2)
        return x;
    const double last = double(edges.size() - 1);
    if (x >= last)
        return edges.back() + (x - last);
    if (x <= 0)
        return x;
    const size_t i = size_t(std::floor(x));
    return edges[i] + (x - double(i)) * (edges[i + 1] - edges[i]);
}

double TBarcode::MappedWidth() const
{
    return MapX(Current().width);
}

bool TBarcode::Valid() const
{
    return Current().valid;
}

QString TBarcode::ErrorText() const
{
    return Current().error;
}

QString TBarcode::CodeText() const
{
    return Current().code;
}

int TBarcode::BarcodeWidth() const
{
    if (!Valid())
        return 0;
    return int(std::ceil(MappedWidth() * modul_ - 1e-9));
}

QRectF TBarcode::SymbolRect() const
{
    if (!Valid())
        return QRectF(Left, Top, Width > 0 ? Width : Height, Height);
    return QRectF(Left, Top, MappedWidth() * modul_ * scaleY_, Height);
}

QRect TBarcode::PaintedRect() const
{
    const QRectF box = SymbolRect();
    if (!Valid() || angle_ == 0)
        return box.toAlignedRect();
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.rotate(-angle_);
    t.translate(-box.center().x(), -box.center().y());
    return t.mapRect(box).toAlignedRect();
}

namespace {
// Writes text with its anchor at x (centre, left or right edge by halign) on the baseline, in a
// smaller font when it would not fit into the width it may take.
void DrawCaption(QPainter& p, const QFont& font, const QString& text, double x, int halign, double room,
                 double baseline)
{
    QFont f = font;
    double advance = QFontMetricsF(f, p.device()).horizontalAdvance(text);
    if (room > 0 && advance > room) {
        const double k = room / advance;
        if (f.pointSizeF() > 0)
            f.setPointSizeF(std::max(1.0, f.pointSizeF() * k));
        else
            f.setPixelSize(std::max(1, int(f.pixelSize() * k)));
        advance = QFontMetricsF(f, p.device()).horizontalAdvance(text);
    }
    const double left = halign == 1 ? x : halign == 2 ? x - advance : x - advance / 2;
    p.setFont(f);
    p.drawText(QPointF(left, baseline), text);
}
} // namespace

void TBarcode::PaintError(QPainter& p) const
{
    const QRectF r = SymbolRect();
    p.fillRect(r, ToQColor(Color));
    const double w = std::max(1.0, 2 * scaleY_);
    QPen pen(ToQColor(clRed), w);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF inner = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.drawRect(inner);
    p.drawLine(inner.topLeft(), inner.bottomRight());
    p.drawLine(inner.bottomLeft(), inner.topRight());
}

void TBarcode::Paint(TCanvas& canvas) const
{
    if (Height <= 0)
        return;
    const Encoding& e = Current();
    QPainter& p = canvas.Painter();
    p.save();
    if (!e.valid) {
        PaintError(p);
        p.restore();
        return;
    }
    const double m = modul_ * scaleY_; // device pixels per module
    const QRectF box = SymbolRect();
    if (angle_ != 0) {
        p.translate(box.center());
        p.rotate(-angle_);
        p.translate(-box.center());
        if (std::fmod(angle_, 90.0) != 0)
            p.setRenderHint(QPainter::Antialiasing, true);
    }
    p.fillRect(box, ToQColor(Color));

    // From the top: the symbology name, the bars, the code; guard bars reach into the code line.
    const QFont font = canvas.Font.ToQFont();
    const QFontMetricsF fm(font, p.device());
    const double gap = 2 * scaleY_;
    bool showName = showText_ == bTyp || showText_ == bBoth;
    bool showCode = showText_ == bCode || showText_ == bBoth;
    const double textHeight = fm.height();
    if (box.height() - (showName + showCode) * (textHeight + gap) < std::max(textHeight, 4.0))
        showName = showCode = false; // no room for texts: bars only
    const double barsTop = box.top() + (showName ? textHeight + gap : 0);
    double barsBottom = box.bottom() - (showCode ? textHeight + gap : 0);
    double guard = 0; // how far guard bars reach below the others, in modules
    for (const Bar& b : e.bars)
        guard = std::max(guard, b.y + b.height - e.barBottom);
    double descent = 0;
    if (guard > 0) {
        descent = guard * m;
        if (showCode)
            descent = std::min(descent, textHeight / 2 + gap);
        else {
            descent = std::min(descent, (barsBottom - barsTop) / 4);
            barsBottom -= descent;
        }
    }
    const double ky = (barsBottom - barsTop) / std::max(e.barBottom - e.barTop, 1e-6);
    const QColor barColor = ToQColor(ColorBar);
    for (const Bar& b : e.bars) {
        const double x0 = box.left() + MapX(b.x) * m;
        const double x1 = box.left() + MapX(b.x + b.width) * m;
        const double y0 = barsTop + (b.y - e.barTop) * ky;
        const double bottom = b.y + b.height;
        const double y1 = bottom <= e.barBottom + 1e-3 ? barsTop + (bottom - e.barTop) * ky
                                                         : barsBottom + descent * (bottom - e.barBottom) / guard;
        p.fillRect(QRectF(x0, y0, x1 - x0, y1 - y0), barColor);
    }

    p.setPen(ToQColor(canvas.Font.Color));
    const double stretch = e.width > 0 ? MappedWidth() / e.width : 1;
    if (showCode) {
        for (const Caption& c : e.captions) {
            // Texts below the bars stand on the code line; an add-on's text stands above its bars.
            const double baseline = c.y > e.barBottom ? box.bottom() - fm.descent() : barsTop + (c.y - e.barTop) * ky;
            DrawCaption(p, font, c.text, box.left() + MapX(c.x) * m, c.halign, c.width * stretch * m, baseline);
        }
    }
    if (showName)
        DrawCaption(p, font, TypeNames().at(typ_), box.center().x(), 0, box.width(), box.top() + fm.ascent());
    p.restore();
}

TLBarCode::TLBarCode(TComponent* owner) : TBarcode(owner)
{
    SetText(QStringLiteral("1234567890"));
    SetShowText(bBoth);
    SetTyp(bcCode_2_5_interleaved);
    SetAngle(0);
    Left = 0;
    Top = 0;
}
