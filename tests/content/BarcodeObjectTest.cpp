// The barcode object: a new one and its background at every zoom, the code taken from a bound
// field, its record (older, shorter records included), and barcodes read back with zbarimg from
// a page painted as a preview and from a form printed to PDF.
#include "content/BarcodeSample.h"
#include "content/DynBarcode.h"
#include "data/CloneTable.h"
#include "objects/BImage.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/MemoryStream.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <memory>
#include <vector>

namespace {

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// What zbarimg reads in a picture file: "SYMBOLOGY:data" lines, sorted, joined by "|".
std::string Zbar(const QString& file)
{
    QProcess p;
    p.start(Tool("zbarimg"), {QStringLiteral("-q"), file});
    p.waitForFinished(60000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines.join(u'|').toStdString();
}

// Pixels of a colour in a rectangle of a picture.
int Count(const QImage& img, const QRect& r, QColor c)
{
    int n = 0;
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

class BarcodeObject : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InitVariables(dir.path());
        FillTextDefaults();
        TScreen::Override(96, 1280, 1024);
        TPrinter::Get().Reset();
        TakePrinterMetrics();
        ScriptedDialogs()->Reset();
        FormatSettings() = TFormatSettings::English();
        savedProject = ProjectContext();
        ProjectContext() = TProjectContext{};
        top = std::make_unique<QWidget>();
        top->resize(1000, 1300);
        DrawRect = TDrawRect{0, 0, 0, 0, 0, 0, 900, 1200};
        host = new TDynRichEdit(nullptr, top.get());
        host->show();
        // Shown, so that bound objects follow the record as in the designer.
        top->show();
        CurrentParent = host;
        SharedStream = &stream;
    }
    void TearDown() override
    {
        SharedStream = nullptr;
        CurrentParent = nullptr;
        PaintingForOutput = false;
        ZoomFactor = 1.0;
        delete host;
        top.reset();
        sources.clear();
        Session().CloseDatabases();
        ProjectContext() = savedProject;
        TScreen::ClearOverride();
        TPrinter::Get().Reset();
    }

    // A barcode dragged out in a container as the designer places one.
    TDynBarCode* Make(TDynPanel* container, int l, int t, int w, int h)
    {
        DrawRect = TDrawRect{0, 0, 0, 0, l, t, l + w, t + h};
        auto* o = new TDynBarCode(nullptr, container);
        container->Children->Add(o);
        o->show();
        o->UpdateLayout();
        return o;
    }

    // An own query over a small database of this test's work directory, opened.
    TCloneDataSource* Open(const QString& sql)
    {
        const QString conn = QStringLiteral("barcode.test.setup");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(dir.filePath(QStringLiteral("codes.sqlite")));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            for (const char* s : {"CREATE TABLE IF NOT EXISTS Items (Id INTEGER PRIMARY KEY, N INTEGER, Label VARCHAR(20))",
                                  "DELETE FROM Items",
                                  "INSERT INTO Items VALUES (1, 7, 'Kivo 7')",
                                  "INSERT INTO Items VALUES (2, 9, '400638133393')",
                                  "INSERT INTO Items VALUES (3, 13, 'Kivo 13')"})
                EXPECT_TRUE(q.exec(QLatin1String(s))) << s << ": " << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(conn);
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[CODES]\nDriver=SQLITE\nPath=codes.sqlite\n");
        ini.close();
        Session().SetWorkDir(dir.path());
        std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
        w->Name = QStringLiteral("Q") + QString::number(sources.size());
        w->Query->SetDatabaseName(QStringLiteral("CODES"));
        w->Query->SetSQL({sql});
        w->QuerySql.Assign(QStringList{sql});
        EXPECT_TRUE(w->SetSql({sql}));
        EXPECT_TRUE(w->ReopenQuery()) << w->Query->LastError().toStdString();
        sources.push_back(std::move(w));
        return sources.back().get();
    }

    QByteArray Record(TDynBarCode* o)
    {
        stream.Clear();
        TKindRegistry::Get().Find(kcBarCode)->Save(o);
        return stream.Data();
    }
    void Load(TDynBarCode* o, const QByteArray& record)
    {
        stream.Clear();
        stream.WriteBytes(record);
        stream.SetPosition(0);
        TKindRegistry::Get().Find(kcBarCode)->Load(o, {});
    }

    QTemporaryDir dir;
    TMemoryStream stream;
    TProjectContext savedProject;
    std::unique_ptr<QWidget> top;
    TDynRichEdit* host = nullptr;
    std::vector<std::unique_ptr<TCloneDataSource>> sources;
};

// ---- a new barcode ----

TEST_F(BarcodeObject, NewBarcodeShowsTheSampleCode)
{
    TDynBarCode* o = Make(host, 20, 20, 40, 90);
    EXPECT_EQ(o->KindInfo.Code, kcBarCode);
    EXPECT_EQ(o->Name, "BarCode" + o->NumberText);
    EXPECT_EQ(o->Function(), sfBarcode);
    EXPECT_EQ(o->PropertySet, PropertySets::Barcode());
    const TLBarCode& b = o->BarCode();
    EXPECT_EQ(b.Text(), "1234567890");
    EXPECT_EQ(b.Typ(), bcCode_2_5_interleaved);
    EXPECT_EQ(b.ShowText(), bBoth);
    ASSERT_TRUE(b.Valid());
    // The dragged outline was too narrow: the object takes the bars and its border.
    EXPECT_EQ(o->pwidth, b.BarcodeWidth() + 2 * o->BorderWidth);
    EXPECT_EQ(o->BorderColor, clWhite);
    // A longer code widens it; a shorter one leaves it as it is.
    o->SetBarcodeText(QStringLiteral("12345678901234567890"));
    const Int32 wide = o->pwidth;
    EXPECT_EQ(wide, b.BarcodeWidth() + 2 * o->BorderWidth);
    o->SetBarcodeText(QStringLiteral("12"));
    EXPECT_EQ(o->pwidth, wide);
    // Turned a quarter, the bars stand: the object grows in height.
    EXPECT_TRUE(o->SetAngle(90));
    EXPECT_GE(o->pheight, b.BarcodeWidth() + 2 * o->BorderWidth);
}

// The object's background is its own colour at every zoom (white unless the user chose another),
// on the surface and in the record; the bars are drawn inside the border.
TEST_F(BarcodeObject, BackgroundKeepsItsColourAtEveryZoom)
{
    struct Case {
        double Zoom;
        TColor Color;
    };
    for (const Case& c : {Case{1.0, clWhite}, Case{0.5, clWhite}, Case{1.5, clWhite}, Case{0.75, clYellow}}) {
        SCOPED_TRACE(c.Zoom);
        ZoomFactor = 1.0;
        TDynBarCode* o = Make(host, 20, 20, 400, 90);
        if (c.Color != clWhite)
            o->SetColor(c.Color);
        ZoomFactor = c.Zoom;
        o->ApplyZoom(c.Zoom);
        o->Repaint();
        EXPECT_EQ(o->BackColor, c.Color);
        const QImage& img = o->Background->Image();
        ASSERT_EQ(img.size(), QSize(o->Width(), o->Height()));
        // Right of the bars lies the object's background; the bars start inside the border.
        const QRect bars = o->LastPaintedRect();
        EXPECT_EQ(bars.left(), o->BorderPixels);
        EXPECT_GT(Count(img, bars, Qt::black), bars.width()) << "bars are drawn";
        const QRect rest(bars.right() + 4, o->BorderPixels, img.width() - bars.right() - 4 - 2 * o->BorderPixels,
                         img.height() - 2 * o->BorderPixels);
        EXPECT_EQ(Count(img, rest, ToQColor(c.Color)), rest.width() * rest.height());
        TDynBarCode* r = Make(host, 0, 0, 40, 40);
        Load(r, Record(o));
        EXPECT_EQ(r->BackColor, c.Color) << "the colour saved is the object's own";
        delete r;
        delete o;
    }
}

// ---- the code from the data ----

TEST_F(BarcodeObject, CodeFollowsTheBoundFieldWithItsPercent)
{
    TCloneDataSource* s = Open(QStringLiteral("SELECT Id, N, Label FROM Items ORDER BY Id"));
    TDynBarCode* o = Make(host, 20, 20, 300, 90);
    o->SetTyp(bcCode128B);
    o->BindDataSource(s);
    o->BindField(s->DataSet->FindField(QStringLiteral("N")));
    ASSERT_TRUE(o->NumericBound);
    o->SetPercent(50);
    const TLBarCode& b = o->BarCode();
    // Halves go to the even neighbour: 7 x 50 % = 3.5 -> 4, 9 x 50 % = 4.5 -> 4, 13 x 50 % -> 6.
    s->MoveFirst();
    EXPECT_EQ(b.Text(), "4");
    s->MoveNext();
    EXPECT_EQ(b.Text(), "4");
    s->MoveFirst();
    s->MoveLast();
    EXPECT_EQ(b.Text(), "6") << "a jump to the last record computes the code again";
    EXPECT_TRUE(o->Text().isEmpty()) << "the label writes nothing beside the bars";

    // A field that is no number: its text, where the symbology can encode it.
    o->SetPercent(100);
    o->BindField(s->DataSet->FindField(QStringLiteral("Label")));
    EXPECT_FALSE(o->NumericBound);
    s->MoveFirst();
    EXPECT_EQ(b.Text(), "Kivo 7");
    EXPECT_TRUE(b.Valid());
    o->SetTyp(bcCodeEAN13);
    s->MoveNext();
    EXPECT_EQ(b.CodeText(), "4006381333931");
    s->MoveNext();
    o->Repaint();
    EXPECT_EQ(b.Text(), "Kivo 13");
    EXPECT_FALSE(b.Valid()) << "letters in EAN-13 are no code, and never a \"0\"";
    const QImage& img = o->Background->Image();
    EXPECT_GT(Count(img, o->LastPaintedRect(), Qt::red), 0) << "the error mark";
    EXPECT_EQ(Count(img, img.rect(), Qt::black), 0) << "no bars";
}

// ---- the record ----

// Every field the record holds reads back; a record of an older layout that ends before a field
// leaves that field at its start value.
TEST_F(BarcodeObject, RecordKeepsTheSettingsAndShorterRecordsKeepStartValues)
{
    TDynBarCode* o = Make(host, 20, 20, 300, 200);
    o->SetBarcodeText(QStringLiteral("CODE-39"));
    o->SetTyp(bcCode39);
    o->SetModul(3);
    o->SetRatio(2.5);
    o->ToggleChecksum();
    o->SetShowText(bCode);
    o->SetAngle(90);
    o->BarCode().Color = clYellow;
    o->BarCode().ColorBar = clNavy;
    o->SetCheckSumMethod(csmNone);
    const QByteArray record = Record(o);

    // The sizes of the own fields, in file order: text, Modul, Ratio, the four setting bytes,
    // Checksum, Angle, Color, ColorBar, CheckSumMethod, ShowText, the numeric-bound flag.
    const int sizes[] = {4 + 7, 4, 8, 4, 1, 8, 4, 4, 4, 4, 1};
    int own = 0;
    for (int s : sizes)
        own += s;
    const int start = int(record.size()) - own;
    int kept = start;
    for (int fields = 0; fields <= 11; ++fields) {
        SCOPED_TRACE(fields);
        QByteArray older = record.left(kept);
        const qint32 end = kept;
        older.replace(4, 4, QByteArray(reinterpret_cast<const char*>(&end), 4));
        older.append("next", 4);
        TDynBarCode* r = Make(host, 0, 0, 40, 40);
        Load(r, older);
        EXPECT_EQ(stream.Position(), end) << "the next record starts right after this one";
        const TLBarCode& b = r->BarCode();
        EXPECT_EQ(b.Text(), fields >= 1 ? "CODE-39" : "1234567890");
        EXPECT_EQ(b.Modul(), fields >= 2 ? 3 : 1);
        EXPECT_EQ(b.Ratio(), fields >= 3 ? 2.5 : 2.0);
        EXPECT_EQ(b.Typ(), fields >= 4 ? bcCode39 : bcCode_2_5_interleaved);
        EXPECT_EQ(b.Checksum(), fields >= 4);
        EXPECT_EQ(b.ShowText(), fields >= 4 ? bCode : bBoth);
        EXPECT_EQ(b.Angle(), fields >= 6 ? 90.0 : 0.0);
        EXPECT_EQ(b.Color, fields >= 7 ? clYellow : clWhite);
        EXPECT_EQ(b.ColorBar, fields >= 8 ? clNavy : clBlack);
        EXPECT_EQ(b.CheckSumMethod(), fields >= 9 ? csmNone : csmModulo10);
        EXPECT_EQ(r->Name, "BarCode" + r->NumberText);
        EXPECT_EQ(r->BorderColor, clWhite) << "the white border is saved as such";
        if (fields == 11) {
            EXPECT_EQ(Record(r).mid(start).toHex(' ').toStdString(), record.mid(start).toHex(' ').toStdString());
        }
        delete r;
        if (fields < 11)
            kept += sizes[fields];
    }
}

// Values the component refuses are not taken from a record either.
TEST_F(BarcodeObject, RecordWithRefusedValuesKeepsStartValues)
{
    TDynBarCode* o = Make(host, 20, 20, 300, 90);
    QByteArray record = Record(o);
    const int own = 4 + 10 + 4 + 8 + 4 + 1 + 8 + 4 + 4 + 4 + 4 + 1;
    const int at = int(record.size()) - own + 4 + 10; // Modul
    const qint32 modul = -4;
    const double ratio = std::numeric_limits<double>::quiet_NaN();
    record.replace(at, 4, QByteArray(reinterpret_cast<const char*>(&modul), 4));
    record.replace(at + 4, 8, QByteArray(reinterpret_cast<const char*>(&ratio), 8));
    record[at + 12] = char(200); // Typ beyond the list
    record[at + 14] = char(9);   // ShowText beyond its four values, in both of its places
    record[at + 37] = char(9);
    TDynBarCode* r = Make(host, 0, 0, 40, 40);
    r->SetModul(2);
    Load(r, record);
    EXPECT_EQ(r->BarCode().Modul(), 2);
    EXPECT_EQ(r->BarCode().Ratio(), 2.0);
    EXPECT_EQ(r->BarCode().Typ(), bcCode_2_5_interleaved);
    EXPECT_EQ(r->BarCode().ShowText(), bBoth);
}

// ---- preview and print ----

struct Placed {
    int Typ;
    const char* Text;
    double Angle;
    const char* Zbar; // what zbarimg reads; empty for a code that cannot be encoded
};
const Placed Codes[] = {
    {bcCodeEAN13, "400638133393", 0, "EAN-13:4006381333931"},
    {bcCode128B, "Kivotek 1.0", 90, "CODE-128:Kivotek 1.0"},
    {bcCodeEAN13, "40063813339X", 0, ""},
};

// The barcodes of a form painted as a preview page (at the designer's zoom of 50 %) read back.
TEST_F(BarcodeObject, PreviewPageShowsReadableBarcodesAtAnyZoom)
{
    if (Tool("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    std::vector<TDynBarCode*> placed;
    int y = 40;
    for (const Placed& c : Codes) {
        TDynBarCode* o = Make(host, 60, y, 120, 120);
        o->SetTyp(c.Typ);
        o->SetBarcodeText(QString::fromLatin1(c.Text));
        o->SetModul(2);
        o->SetAngle(c.Angle);
        placed.push_back(o);
        y += o->pheight + 60;
    }
    ZoomFactor = 0.5;
    host->ApplyZoom(0.5);
    QImage page(host->pwidth, host->pheight, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        TCanvas canvas(&page, TCanvasKind::Page);
        PaintingForOutput = true;
        for (TDynBarCode* o : placed)
            o->PaintTo(canvas);
        PaintingForOutput = false;
        canvas.EndPaint();
    }
    EXPECT_TRUE(ScriptedDialogs()->ShownDialogs().empty()) << "a preview says nothing";
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(Codes[i].Text);
        const TDynBarCode* o = placed[i];
        const QRect area(o->pleft, o->ptop, o->pwidth, o->pheight);
        const QString file = dir.filePath(QStringLiteral("code%1.png").arg(i));
        ASSERT_TRUE(page.copy(area.adjusted(-30, -30, 30, 30)).save(file));
        EXPECT_EQ(Zbar(file), Codes[i].Zbar);
        if (!*Codes[i].Zbar) {
            EXPECT_GT(Count(page, area, Qt::red), 0) << "the error mark";
        }
    }
}

// A form printed to PDF through the printer: the barcodes read back from the page; the one that
// cannot be encoded gives one message for the whole document, naming it with the encoder's text.
TEST_F(BarcodeObject, PrintedFormReadsBackAndNamesTheCodeItCannotPrint)
{
    if (Tool("zbarimg").isEmpty() || Tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "zbar-tools or poppler-utils is not installed";
    QWidget window;
    window.resize(1000, 800);
    TDYNProject project(nullptr, &window);
    TDynDBForm* form = project.NewForm();
    CurrentForm = form;
    std::vector<TDynBarCode*> placed;
    int y = 100;
    for (const Placed& c : Codes) {
        TDynBarCode* o = Make(form, 100, y, 120, 120);
        o->SetTyp(c.Typ);
        o->SetBarcodeText(QString::fromLatin1(c.Text));
        o->SetAngle(c.Angle);
        placed.push_back(o);
        y += o->pheight + 60;
    }
    form->UpdateLayout();
    TDynBarCode* wrong = placed.back();
    ASSERT_FALSE(wrong->BarCode().Valid());

    const QString pdf = dir.filePath(QStringLiteral("codes.pdf"));
    TPrinter& printer = TPrinter::Get();
    printer.SetOutputFile(pdf);
    ASSERT_TRUE(printer.BeginDoc(QStringLiteral("codes")));
    form->PaintTo(*printer.Canvas());
    ASSERT_TRUE(printer.NewPage());
    form->PaintTo(*printer.Canvas());
    ASSERT_TRUE(printer.EndDoc());
    const QStringList said = ScriptedDialogs()->Texts();
    ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
    EXPECT_TRUE(said[0].contains(wrong->Name)) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(wrong->BarCode().ErrorText())) << said[0].toStdString();
    EXPECT_TRUE(said[0].startsWith(Texts(119) + u' ' + Texts(152))) << said[0].toStdString();

    QProcess render;
    render.start(Tool("pdftoppm"), {"-r", "180", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    const double k = 180.0 / 96.0; // printer dots per logical pixel
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(Codes[i].Text);
        const TDynBarCode* o = placed[i];
        const QRect area(int(o->pleft * k), int(o->ptop * k), int(o->pwidth * k) + 1, int(o->pheight * k) + 1);
        const QString file = dir.filePath(QStringLiteral("printed%1.png").arg(i));
        ASSERT_TRUE(page.copy(area.adjusted(-40, -40, 40, 40)).save(file));
        EXPECT_EQ(Zbar(file), Codes[i].Zbar);
        if (!*Codes[i].Zbar) {
            int red = 0;
            for (int yy = area.top(); yy <= area.bottom(); ++yy)
                for (int xx = area.left(); xx <= area.right(); ++xx) {
                    const QColor p = page.pixelColor(xx, yy);
                    red += p.red() > 200 && p.green() < 80 && p.blue() < 80;
                }
            EXPECT_GT(red, 0) << "the error mark";
        }
    }
    // A second document says it again.
    ScriptedDialogs()->Reset();
    printer.SetOutputFile(dir.filePath(QStringLiteral("again.pdf")));
    ASSERT_TRUE(printer.BeginDoc(QStringLiteral("again")));
    form->PaintTo(*printer.Canvas());
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_EQ(ScriptedDialogs()->Texts().size(), 1);
    CurrentForm = nullptr;
}

// The shipped sample: one sheet with a barcode of each symbology, each encoded, none overlapping
// another, all on the page.
TEST_F(BarcodeObject, SampleSheetHoldsOneBarcodeOfEachSymbology)
{
    QString file, error;
    ASSERT_TRUE(WriteBarcodeSample(dir.filePath(QStringLiteral("samples")), file, error)) << error.toStdString();
    QWidget window;
    window.resize(1000, 800);
    TDYNProject project(nullptr, &window);
    ASSERT_TRUE(project.LoadProject(file));
    ASSERT_EQ(project.FormCount(), 1);
    const TDynDBForm* form = project.Form(0);
    std::set<int> types;
    std::vector<QRect> placed;
    for (int i = 0; i < form->Children->Count(); ++i) {
        const auto* o = dynamic_cast<const TDynBarCode*>(form->Children->Panel(i));
        if (!o)
            continue;
        SCOPED_TRACE(o->Name.toStdString());
        types.insert(o->BarCode().Typ());
        EXPECT_TRUE(o->BarCode().Valid()) << o->BarCode().ErrorText().toStdString();
        const QRect r(o->pleft, o->ptop, o->pwidth, o->pheight);
        EXPECT_TRUE(QRect(0, 0, form->pwidth, form->pheight).contains(r));
        for (const QRect& other : placed)
            EXPECT_FALSE(r.intersects(other));
        placed.push_back(r);
    }
    EXPECT_EQ(int(types.size()), int(bcTypeCount));
    EXPECT_EQ(int(placed.size()), int(bcTypeCount));
    CurrentParent = host;
}

} // namespace
