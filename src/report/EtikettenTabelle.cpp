/*
 * Keeps a catalogue of label sheets as a table of text cells: a title row, a block of built-in
 * sheets, and user rows that either name a layout file or give a sheet's measures in mm. Edits go
 * through SetCell, NewRow, DeleteRow, AddLabelRow and the gLabels import, and each of them sets
 * Modified when the table changes. Geometry turns one row into sheet geometry in logical pixels.
 * Save and Load move the user rows through a binary settings file that has a protection copy
 * beside it, and Load falls back to that copy. A provider hook lends the designer's catalogue, and
 * two checks tell whether a form can take, or already holds, a label.
 */
#include "report/EtikettenTabelle.h"
#include "objects/DynDBForm.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFile.h"
#include "shell/KindInfo.h"
#include "shell/NumberReader.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>

namespace {
// A settings file larger than this is no catalogue (some thousand rows take a few hundred KB).
constexpr qint64 MaxSettingsBytes = 16 * 1024 * 1024;

// Only the name and the two sizes are stored for each built-in sheet; FillBuiltIn derives the gaps
// and the other columns from them.
struct TBuiltIn {
    int NameText; // -1: no name
    const char* L;
    const char* B;
};
const std::array<TBuiltIn, TEtikettenTabelle::BuiltInRows> BuiltIn = {{
    {219, "38,1", "21,2"},
    {-1, "63,5", "38,1"},
    {-1, "63,5", "46,6"},
    {-1, "63,5", "72"},
    {220, "63,5", "21,2"},
    {221, "99,1", "34"},
    {-1, "99,1", "38,1"},
    {222, "99,1", "57"},
    {-1, "99,1", "67,7"},
    {-1, "99,1", "93,1"},
    {223, "99,1", "139"},
    {-1, "199,6", "143,5"},
}};

// Millimetres as logical pixels, truncated (the vertical factor serves both directions, as the
// page is laid out with it).
Int32 MmToLogical(double mm)
{
    // Truncation drops the fraction of a pixel, so a length is never rounded up past the page.
    return static_cast<Int32>(std::trunc(mm * PixelsPerMmY));
}

// A length of a catalogue cell in mm, when the cell holds a positive number.
std::optional<double> PositiveMm(const QString& text)
{
    // Zero, negative and unreadable texts all give nullopt, so callers can fall back with value_or
    // or refuse the row.
    const std::optional<double> v = ReadNumber(text);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

// A number of mm as a cell text, to a hundredth.
QString MmText(double mm)
{
    // The rounding is to two decimals, for example 38.104 gives 38.1 and 2.006 gives 2.01.
    return FloatToStr(std::round(mm * 100.0) / 100.0);
}

void Tell(const QString& text)
{
    TDialogs::Get().MessageDlg(text, TMsgDlgType::Warning, mbOK);
}
} // namespace

// Row 0 gets the column titles and rows 1 to BuiltInRows get the built-in sheets; any further rows
// of StartRows stay empty.
TEtikettenTabelle::TEtikettenTabelle() : rows_(size_t(StartRows))
{
    TRow& titles = rows_[0];
    titles[colName] = Texts(212);
    titles[colL] = QStringLiteral("L");
    titles[colB] = QStringLiteral("B");
    titles[colGapX] = Texts(213);
    titles[colGapY] = Texts(214);
    titles[colLeft] = Texts(215);
    titles[colTop] = Texts(216);
    titles[colLength] = Texts(217);
    titles[colHeight] = Texts(218);
    for (int row = 1; row <= BuiltInRows; ++row)
        FillBuiltIn(row);
}

void TEtikettenTabelle::FillBuiltIn(int row)
{
    // row is 1-based because row 0 holds the titles, so BuiltIn[row - 1] is the entry for that
    // row.
    const TBuiltIn& b = BuiltIn[size_t(row - 1)];
    TRow& r = rows_[size_t(row)];
    // The row is cleared first, so the file column and any user text are dropped when a built-in
    // row is filled again.
    r = TRow{};
    r[colName] = b.NameText >= 0 ? Texts(b.NameText) : QString();
    r[colL] = QString::fromLatin1(b.L);
    r[colB] = QString::fromLatin1(b.B);
    const auto gapText = [](const QString& size, double extent) {
        const std::optional<double> gap = DefaultGap(size, extent);
        return gap ? FloatToStr(*gap) : QString();
    };
    // The gap between columns comes from the L size over FullHeight, and the gap between rows from
    // the B size over FullLength, so each size is checked against the extent it is laid along.
    r[colGapX] = gapText(r[colL], FullHeight);
    r[colGapY] = gapText(r[colB], FullLength);
    r[colLeft] = r[colTop] = QStringLiteral("0");
    r[colLength] = FloatToStr(FullLength);
    r[colHeight] = FloatToStr(FullHeight);
}

QString TEtikettenTabelle::Cell(int col, int row) const
{
    // Any index out of range reads as an empty cell and is not an error.
    if (col < 0 || col >= ColCount || row < 0 || row >= RowCount())
        return {};
    return rows_[size_t(row)][size_t(col)];
}

void TEtikettenTabelle::SetCell(int col, int row, const QString& text)
{
    // Columns up to colFixed and rows that are not user rows cannot be written, and any write to
    // them is dropped without a message.
    if (col <= colFixed || col >= ColCount || !IsUserRow(row) || row >= RowCount())
        return;
    QString& cell = rows_[size_t(row)][size_t(col)];
    // Writing the same text again leaves Modified untouched, so an edit that changes nothing does
    // not ask for a save.
    if (cell == text)
        return;
    cell = text;
    Modified = true;
}

// ---- editing ----

void TEtikettenTabelle::NewRow()
{
    rows_.emplace_back();
    Modified = true;
}

bool TEtikettenTabelle::DeleteRow(int row)
{
    // Returns false for titles, built-in rows and indexes past the end, and changes nothing then.
    if (!IsUserRow(row) || row >= RowCount())
        return false;
    // The row is blanked and Compact then removes it; if it is the last row it stays there, empty.
    rows_[size_t(row)] = TRow{};
    Modified = true;
    Compact();
    return true;
}

void TEtikettenTabelle::Compact()
{
    // A row counts as empty when every cell from colFile onward is blank or only spaces.
    const auto empty = [](const TRow& r) {
        for (int c = colFile; c < ColCount; ++c)
            if (!r[size_t(c)].trimmed().isEmpty())
                return false;
        return true;
    };
    // The last row stays, empty or not: it is where a new sheet is typed.
    std::vector<TRow> kept;
    kept.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        if (i + 1 == rows_.size() || !IsUserRow(int(i)) || !empty(rows_[i]))
            kept.push_back(std::move(rows_[i]));
    if (kept.size() != rows_.size())
        Modified = true;
    rows_ = std::move(kept);
}

void TEtikettenTabelle::AddLabelRow(const QString& fileName, Int32 widthPixels, Int32 heightPixels)
{
    TRow r;
    r[colFile] = fileName;
    // The name is the file name without its last extension: "a.b.lbl" gives "a.b", while ".lbl"
    // keeps the whole name because the dot is at 0.
    const QString base = QFileInfo(fileName).fileName();
    const int dot = base.lastIndexOf(u'.');
    r[colName] = dot > 0 ? base.left(dot) : base;
    const auto mm = [](Int32 pixels) {
        // Sizes go back to mm rounded to a tenth; for example, at 10 pixels per mm, 635 pixels
        // gives 63.5. Without a positive factor the cells stay empty.
        return PixelsPerMmY > 0 ? FloatToStr(std::round(pixels / PixelsPerMmY * 10.0) / 10.0) : QString();
    };
    r[colL] = mm(widthPixels);
    r[colB] = mm(heightPixels);
    rows_.push_back(r);
    Modified = true;
}

int TEtikettenTabelle::FindFile(const QString& fileName) const
{
    if (fileName.isEmpty())
        return -1;
    // The search starts at row 1, so the title row never matches, and the first matching row is
    // returned.
    for (int row = 1; row < RowCount(); ++row)
        if (rows_[size_t(row)][colFile] == fileName)
            return row;
    return -1;
}

// ---- geometry ----

std::optional<double> TEtikettenTabelle::DefaultGap(const QString& size, double extent)
{
    // A size that is missing, not positive, or larger than the extent gives no gap.
    const std::optional<double> s = PositiveMm(size);
    if (!s || *s > extent)
        return std::nullopt;
    // A hair added before truncating, so that 1.4 computed as 1.39999... stays 1.4.
    constexpr double Hair = 1e-9;
    // n is how many labels fit along the extent. For example, a size of 50 on an extent of 210
    // gives n = 4 and a gap of (210 - 200) / 4 = 2.5, which is cut to a tenth.
    const double n = std::trunc(extent / *s + Hair);
    return std::trunc((extent - *s * n) / n * 10.0 + Hair) / 10.0;
}

std::optional<TSheetGeometry> TEtikettenTabelle::Geometry(int row) const
{
    // Row 0 is the title row and has no geometry.
    if (row < 1 || row >= RowCount())
        return std::nullopt;
    const TRow& r = rows_[size_t(row)];
    TSheetGeometry g;
    // A row whose file exists on disk takes that file and leaves every measure unset; if the file
    // is gone, the row falls back to its mm cells.
    if (!r[colFile].isEmpty() && QFileInfo(r[colFile]).isFile()) {
        g.FileName = r[colFile];
        return g;
    }
    const std::optional<double> w = PositiveMm(r[colL]);
    const std::optional<double> h = PositiveMm(r[colB]);
    if (!w || !h)
        return std::nullopt;
    g.Width = MmToLogical(*w);
    g.Height = MmToLogical(*h);
    // A size so small that it truncates to 0 pixels makes the row unusable.
    if (g.Width <= 0 || g.Height <= 0)
        return std::nullopt;
    // An empty or unreadable gap is no gap.
    g.GapX = MmToLogical(ReadNumber(r[colGapX]).value_or(0.0));
    g.GapY = MmToLogical(ReadNumber(r[colGapY]).value_or(0.0));
    // Margins accept only positive numbers, so a negative or unreadable margin becomes 0.
    g.Left = MmToLogical(PositiveMm(r[colLeft]).value_or(0.0));
    g.Top = MmToLogical(PositiveMm(r[colTop]).value_or(0.0));
    // Vertical is taken from the Length column and Horizontal from the Height column; when either
    // is missing or not positive, it keeps the default of TSheetGeometry.
    if (const std::optional<double> v = PositiveMm(r[colLength]))
        g.Vertical = MmToLogical(*v);
    if (const std::optional<double> v = PositiveMm(r[colHeight]))
        g.Horizontal = MmToLogical(*v);
    return g;
}

// ---- the settings file ----

QString TEtikettenTabelle::SettingsFile()
{
    // The settings file always lies in the working directory, under the name SettingsName gives.
    return WorkDir + SettingsName();
}

QString TEtikettenTabelle::BackupFile(const QString& settingsFile)
{
    const QFileInfo info(settingsFile);
    const QString suffix = info.suffix();
    // The last suffix is replaced, so "labels.cfg" becomes "labels~KVE" in the same directory, and
    // a name without a suffix just gets "~KVE" appended.
    const QString name = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    return info.dir().filePath(name + QStringLiteral("~KVE"));
}

QByteArray TEtikettenTabelle::SettingsBytes()
{
    // Blank user rows are dropped before the count is written, so the count and the cells written
    // match.
    Compact();
    TMemoryStream s;
    s.WriteDouble(DesignerVersion.Number);
    s.WriteDouble(DesignerVersion.Date);
    WriteText(s, QString::fromLatin1(Marker));
    // The count written includes the title and built-in rows, but only rows after FixedRows are
    // stored, column by column.
    s.WriteInt32(RowCount());
    for (int col = 0; col < ColCount; ++col)
        for (int row = FixedRows + 1; row < RowCount(); ++row)
            WriteText(s, rows_[size_t(row)][size_t(col)]);
    return s.Data();
}

bool TEtikettenTabelle::ParseSettings(const QByteArray& bytes, std::vector<TRow>& rows, QString& reason)
{
    try {
        TMemoryStream s(bytes);
        // The version of the program that wrote the file; the file's layout has not changed.
        s.ReadDouble();
        s.ReadDouble();
        if (ReadText(s) != QLatin1String(Marker)) {
            reason = Texts(722);
            return false;
        }
        const qint32 count = s.ReadInt32();
        // stored is the number of user rows the file claims to hold; a count that does not reach
        // past the fixed rows is refused.
        const qint64 stored = qint64(count) - (FixedRows + 1);
        // Every cell takes at least its length.
        if (stored < 0 || stored * ColCount * 4 > s.Remaining()) {
            reason = count <= FixedRows ? Texts(722) : Texts(723);
            return false;
        }
        // The fixed rows come from a fresh table and never from the file, so the titles and
        // built-in sheets always match the running program.
        TEtikettenTabelle fresh;
        std::vector<TRow> out(fresh.rows_.begin(), fresh.rows_.begin() + FixedRows + 1);
        // The reading order, every cell of one column before the next, mirrors the order
        // SettingsBytes writes.
        out.resize(size_t(count));
        for (int col = 0; col < ColCount; ++col)
            for (qint64 row = FixedRows + 1; row < count; ++row)
                out[size_t(row)][size_t(col)] = ReadText(s);
        // rows is only replaced once the whole file has been read, so a failed parse leaves the
        // caller's rows as they were.
        rows = std::move(out);
        return true;
    } catch (const EStreamError&) {
        reason = Texts(723);
        return false;
    }
}

namespace {
// The bytes of a file, or nullopt with the reason.
std::optional<QByteArray> ReadSettingsFile(const QString& file, QString& reason)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        reason = Texts(724);
        return std::nullopt;
    }
    // Size is checked before reading so that a huge file is never loaded into memory.
    if (f.size() > MaxSettingsBytes) {
        reason = Texts(722);
        return std::nullopt;
    }
    return f.readAll();
}

bool SettingsFileReads(const QString& file)
{
    QString reason;
    std::vector<TEtikettenTabelle::TRow> rows;
    const std::optional<QByteArray> bytes = ReadSettingsFile(file, reason);
    // Only the parse result matters here, and the rows and the reason are thrown away.
    return bytes && TEtikettenTabelle::ParseSettings(*bytes, rows, reason);
}
} // namespace

bool TEtikettenTabelle::Save(const QString& file)
{
    const QByteArray bytes = SettingsBytes();
    const QString backup = BackupFile(file);
    // A file that does not read as settings does not replace the protection copy.
    if (QFileInfo::exists(file) && SettingsFileReads(file)) {
        try {
            CopyFileSafely(file, backup);
        } catch (const EStreamError& e) {
            // If the copy fails, the save stops before the settings file is touched.
            Tell(Texts(701).arg(backup, file, QString::fromUtf8(e.what())));
            return false;
        }
    }
    try {
        WriteFileSafely(file, bytes);
    } catch (const EStreamError& e) {
        Tell(Texts(700).arg(file, QString::fromUtf8(e.what())));
        return false;
    }
    // Modified is cleared only once the write has succeeded.
    Modified = false;
    return true;
}

bool TEtikettenTabelle::Load(const QString& file)
{
    // A missing file is no error and no message is shown; the table keeps its rows.
    if (!QFileInfo::exists(file))
        return false;
    QString reason;
    std::vector<TRow> rows;
    const std::optional<QByteArray> bytes = ReadSettingsFile(file, reason);
    if (bytes && ParseSettings(*bytes, rows, reason)) {
        rows_ = std::move(rows);
        Modified = false;
        return true;
    }
    // When the main file cannot be read or parsed, the protection copy is tried, and the main
    // file's reason is kept for the messages.
    const QString backup = BackupFile(file);
    std::vector<TRow> backupRows;
    QString backupReason;
    const std::optional<QByteArray> backupBytes =
        QFileInfo::exists(backup) ? ReadSettingsFile(backup, backupReason) : std::nullopt;
    if (backupBytes && ParseSettings(*backupBytes, backupRows, backupReason)) {
        if (TDialogs::Get().MessageDlg(Texts(721).arg(file, reason, backup), TMsgDlgType::Confirmation,
                                       mbYes | mbNo)
            == mrYes) {
            rows_ = std::move(backupRows);
            // Saved again, the rows replace the damaged file.
            Modified = true;
            return true;
        }
        // If the user declines, the table keeps its current rows.
        return false;
    }
    // This message is reached only when neither file can be used, and it gives the main file's
    // reason.
    Tell(Texts(720).arg(file, reason));
    return false;
}

// ---- gLabels templates ----

namespace {
// A gLabels length ("12.5mm", "1in", "72pt", "6pc", "1.2cm"; a bare number is in points) in mm.
std::optional<double> GLabelsLength(const QString& text)
{
    static const std::map<QString, double> units = {
        {QStringLiteral("pt"), 25.4 / 72.0}, {QStringLiteral("in"), 25.4}, {QStringLiteral("mm"), 1.0},
        {QStringLiteral("cm"), 10.0},        {QStringLiteral("pc"), 25.4 / 6.0}, {QString(), 25.4 / 72.0}};
    // The number is read by scanning digits, signs, dots and exponent letters, and the rest is the
    // unit. For example, "12.5mm" gives 12.5 and "72pt" gives 25.4; an unknown unit such as "px"
    // gives nullopt.
    QString t = text.trimmed();
    int end = 0;
    while (end < t.size() && (t[end].isDigit() || t[end] == u'.' || t[end] == u'-' || t[end] == u'+' || t[end] == u'e'
                              || t[end] == u'E'))
        ++end;
    const auto unit = units.find(t.mid(end).trimmed().toLower());
    if (unit == units.end())
        return std::nullopt;
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    // Negative, non-finite or very large values are refused.
    if (!ok || !std::isfinite(v) || v < 0 || v > 1.0e5)
        return std::nullopt;
    return v * unit->second;
}

struct TTemplateShape {
    double Width = 0, Height = 0;
    int Nx = 0, Ny = 0;
    double X0 = 0, Y0 = 0, Dx = 0, Dy = 0;
    bool HasLayout = false;
};

QString TemplateName(const QXmlStreamAttributes& a)
{
    // The name is brand and part, or else the name attribute; a description is appended after " -
    // " when there is one.
    QString name = (a.value(QLatin1String("brand")).toString() + u' ' + a.value(QLatin1String("part")).toString()).trimmed();
    if (name.isEmpty())
        name = a.value(QLatin1String("name")).toString().trimmed();
    const QString description = a.value(QLatin1String("description")).toString().trimmed();
    if (!description.isEmpty())
        name += QStringLiteral(" - ") + description;
    return name;
}
} // namespace

int TEtikettenTabelle::ImportGLabels(const QString& file, QString& reason)
{
    QFile f(file);
    // An open failure and a file that is too large give the same reason here.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxSettingsBytes) {
        reason = Texts(724);
        return 0;
    }
    return ImportGLabelsXml(f.readAll(), reason);
}

int TEtikettenTabelle::ImportGLabelsXml(const QByteArray& xml, QString& reason)
{
    QXmlStreamReader r(xml);
    // The shapes by brand and part, for templates that are equivalents of others.
    std::map<QString, TTemplateShape> byPart;
    struct TFound {
        QString Name;
        TTemplateShape Shape;
    };
    std::vector<TFound> found;
    bool sawRoot = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        // Any start element counts, so sawRoot only tells whether the XML had any element at all.
        sawRoot = true;
        if (r.name() != u"Template")
            continue;
        const QXmlStreamAttributes a = r.attributes();
        const QString brand = a.value(QLatin1String("brand")).toString();
        const QString name = TemplateName(a);
        TTemplateShape shape;
        bool hasShape = false;
        // An equiv refers to an earlier template of the same brand only. Its whole shape is
        // reused, layout included, so no label element is read for this template.
        if (const QString equiv = a.value(QLatin1String("equiv")).toString(); !equiv.isEmpty()) {
            const auto it = byPart.find(brand + u'\n' + equiv);
            if (it != byPart.end()) {
                shape = it->second;
                hasShape = true;
            }
        }
        // Inside the template: the first rectangular or round label with its first layout.
        int depth = 1;
        bool inLabel = false;
        while (depth > 0 && !r.atEnd()) {
            r.readNext();
            if (r.isEndElement()) {
                --depth;
                if (inLabel && (r.name() == u"Label-rectangle" || r.name() == u"Label-round"))
                    inLabel = false;
                continue;
            }
            if (!r.isStartElement())
                continue;
            ++depth;
            const QXmlStreamAttributes e = r.attributes();
            // Only the first label with usable sizes is taken, and a round label becomes a square
            // twice its radius wide.
            if (!hasShape && (r.name() == u"Label-rectangle" || r.name() == u"Label-round")) {
                std::optional<double> w, h;
                if (r.name() == u"Label-round") {
                    if (const std::optional<double> radius = GLabelsLength(e.value(QLatin1String("radius")).toString()))
                        w = h = 2 * *radius;
                } else {
                    w = GLabelsLength(e.value(QLatin1String("width")).toString());
                    h = GLabelsLength(e.value(QLatin1String("height")).toString());
                }
                if (w && h && *w > 0 && *h > 0) {
                    shape.Width = *w;
                    shape.Height = *h;
                    hasShape = inLabel = true;
                }
            } else if (inLabel && !shape.HasLayout && r.name() == u"Layout") {
                const int nx = e.value(QLatin1String("nx")).toInt(), ny = e.value(QLatin1String("ny")).toInt();
                const auto x0 = GLabelsLength(e.value(QLatin1String("x0")).toString());
                const auto y0 = GLabelsLength(e.value(QLatin1String("y0")).toString());
                const auto dx = GLabelsLength(e.value(QLatin1String("dx")).toString());
                const auto dy = GLabelsLength(e.value(QLatin1String("dy")).toString());
                if (nx > 0 && ny > 0 && nx < 1000 && ny < 1000 && x0 && y0) {
                    shape.Nx = nx;
                    shape.Ny = ny;
                    shape.X0 = *x0;
                    shape.Y0 = *y0;
                    shape.Dx = dx.value_or(shape.Width);
                    shape.Dy = dy.value_or(shape.Height);
                    shape.HasLayout = true;
                }
            }
        }
        // Templates without both a label size and a layout are skipped, and later equivs cannot
        // find them.
        if (!hasShape || !shape.HasLayout)
            continue;
        byPart[brand + u'\n' + a.value(QLatin1String("part")).toString()] = shape;
        found.push_back({name, shape});
    }
    // A parse error is reported only when nothing was found, so the templates read before the
    // error are still imported.
    if (r.hasError() && found.empty()) {
        reason = sawRoot ? r.errorString() : Texts(731);
        return 0;
    }
    if (found.empty()) {
        reason = Texts(730);
        return 0;
    }
    for (const TFound& t : found) {
        const TTemplateShape& s = t.Shape;
        TRow row;
        row[colName] = t.Name;
        row[colL] = MmText(s.Width);
        row[colB] = MmText(s.Height);
        // The gap is the step minus the label size, never below 0, and it is 0 with one label per
        // line. For example, Dx 101 and Width 99 give 2.
        row[colGapX] = MmText(s.Nx > 1 ? std::max(0.0, s.Dx - s.Width) : 0.0);
        row[colGapY] = MmText(s.Ny > 1 ? std::max(0.0, s.Dy - s.Height) : 0.0);
        row[colLeft] = MmText(s.X0);
        row[colTop] = MmText(s.Y0);
        // The Length column spans the Ny rows of labels and the Height column the Nx columns. For
        // example, Nx = 2, Dx = 101 and Width = 99 give a Height of 101 + 99 = 200.
        row[colLength] = MmText((s.Ny - 1) * std::max(s.Dy, s.Height) + s.Height);
        row[colHeight] = MmText((s.Nx - 1) * std::max(s.Dx, s.Width) + s.Width);
        // A new sheet goes before the empty last row.
        const bool lastEmpty = RowCount() > FixedRows + 1
                               && std::all_of(rows_.back().begin(), rows_.back().end(),
                                              [](const QString& c) { return c.isEmpty(); });
        // The check is repeated for each template, so every imported sheet lands before the same
        // empty last row, in the order of the file.
        rows_.insert(lastEmpty ? rows_.end() - 1 : rows_.end(), row);
    }
    Modified = true;
    return int(found.size());
}

// ---- the designer's catalogue ----

std::function<TEtikettenTabelle*()>& TEtikettenTabelle::Provider()
{
    // The slot is empty until some other code sets it, and the same slot is shared by every
    // caller.
    static std::function<TEtikettenTabelle*()> provider;
    return provider;
}

TEtikettenTabelle* TEtikettenTabelle::Designers()
{
    // Without a provider, no catalogue is returned and the result is nullptr.
    return Provider() ? Provider()() : nullptr;
}

bool FormTakesLabelSheet(const TDynDBForm* form)
{
    // A form without a child list cannot take a sheet.
    if (!form || !form->Children)
        return false;
    for (int i = 0; i < form->Children->Count(); ++i) {
        const TDynPanel* child = form->Children->Panel(i);
        if (!child)
            continue;
        const Int32 code = child->KindInfo.Code;
        // Any child that is neither a header nor a footer refuses the sheet; a form with no
        // children at all takes one.
        if (code != kcHeader && code != kcFooter)
            return false;
    }
    return true;
}

bool FormHoldsLabel(const TDynDBForm* form)
{
    if (!form || !form->Children)
        return false;
    for (int i = 0; i < form->Children->Count(); ++i)
        if (const TDynPanel* child = form->Children->Panel(i); child && child->KindInfo.Code == kcDBEtikett)
            return true;
    return false;
}
