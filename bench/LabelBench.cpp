// Database label benchmark: 100,000 address labels (three text lines and an EAN-13 barcode from a
// generated SQLite table) printed on an A4 sheet of 3 x 7 labels (63.5 x 38.1 mm) into a PDF, by a
// label form as the designer prints it. The floor, measured in the same run: a bare forward-only
// QSqlQuery whose rows are drawn with the same texts and barcodes at the same places onto a
// QPdfWriter. Prints the ratios against their targets:
//   label form / floor                                             <= 2
//   memory 100,000 labels add beyond what 20,000 add                <= 2 MB (flat in the labels)
// Each run goes in a process of its own (this program started again), so that its peak memory is
// its own; times are the processor time of that process.
#include "BenchDatabase.h"
#include "content/DynBarcode.h"
#include "data/CloneTable.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "platform/Barcode.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Font.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "report/DynDBSum.h"
#include "report/DynEtikett.h"
#include "report/EtikettenTabelle.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace {
constexpr int kLabels = 100000;
constexpr int kSmallLabels = 20000;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

long PeakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long CurrentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The texts of a label: (x, y) in logical pixels inside the label, the field.
struct TLine {
    int X, Y;
    const char* Field;
};
constexpr TLine Lines[] = {{10, 8, "NAME"}, {10, 30, "STREET"}, {10, 52, "CITY"}};
constexpr int BarX = 10, BarY = 76, BarW = 150, BarH = 60;

bool MakeDatabase(const QString& path, int rows)
{
    return WriteBenchDatabase(path, [rows](QSqlDatabase&, QSqlQuery& q) {
        return q.exec(QStringLiteral("CREATE TABLE LABELS (ID INTEGER PRIMARY KEY, NAME TEXT, STREET TEXT, CITY TEXT, "
                                     "EAN TEXT)"))
               && q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                        "INSERT INTO LABELS SELECT i, 'Customer ' || i, 'Street ' || (i % 300) || ' ' "
                                        "|| (i % 97 + 1), printf('%05d', i % 99991) || ' City ' || (i % 53), "
                                        "printf('400%09d', i) FROM n")
                             .arg(rows));
    });
}

// The label form: a label of the catalogue's 3 x 7 sheet with three fields and a barcode.
double RunLabelForm(const QString& pdf, long& grownKb)
{
    QWidget window;
    window.resize(1200, 900);
    TDYNProject project(nullptr, &window);
    TCloneDataSource* source = TCloneDataSource::CreateOwnQuery(&project);
    project.DataSources.Add(source);
    const QStringList sql{QStringLiteral("SELECT NAME, STREET, CITY, EAN FROM LABELS ORDER BY ID")};
    source->Query->SetDatabaseName(QStringLiteral("BENCH"));
    source->DatabaseName = QStringLiteral("BENCH");
    source->Query->SetSQL(sql);
    source->QuerySql.Assign(sql);
    const double start = CpuSeconds();
    if (!source->SetSql(sql) || !source->ReopenQuery())
        return -1;
    TDynDBForm* form = project.NewForm();
    CurrentForm = form;
    form->BindDataSource(source);
    const TEtikettenTabelle catalogue;
    TDynEtikett* label = TDynEtikett::PlaceOnForm(form, *catalogue.Geometry(2));
    label->show();
    for (const TLine& line : Lines) {
        DrawRect = TDrawRect{0, 0, 0, 0, line.X, line.Y, line.X + 200, line.Y + 20};
        auto* text = new TDynDBSum(form, label, nullptr, sfDatafield);
        label->Children->Add(text);
        text->OwnerList = label->Children.get();
        text->BindDataSource(source);
        text->BindField(source->DataSet->FindField(QString::fromLatin1(line.Field)));
        text->SetContentAlignment(-1, 0);
        // As the floor draws them: texts alone, without frames or backgrounds.
        text->SetBorderWidth(0);
        text->SetTransparent(true);
        text->show();
    }
    label->SetBorderWidth(0);
    DrawRect = TDrawRect{0, 0, 0, 0, BarX, BarY, BarX + BarW, BarY + BarH};
    auto* bar = new TDynBarCode(form, label);
    label->Children->Add(bar);
    bar->OwnerList = label->Children.get();
    bar->SetTyp(int(TBarcode::TypeNames().indexOf(QStringLiteral("CodeEAN13"))));
    bar->BindDataSource(source);
    bar->BindField(source->DataSet->FindField(QStringLiteral("EAN")));
    bar->UpdateLayout();
    bar->show();
    const long before = CurrentKb();
    TPrinter& printer = TPrinter::Get();
    printer.SetOutputFile(pdf);
    PrintAllPages = true;
    if (!printer.BeginDoc(QStringLiteral("labels")))
        return -1;
    form->PaintTo(*printer.Canvas());
    printer.EndDoc();
    PrintAllPages = false;
    grownKb = PeakKb() - before;
    return CpuSeconds() - start;
}

// The floor: the rows read forward only and drawn at the same places.
double RunFloor(const QString& pdf, long& grownKb)
{
    const double start = CpuSeconds();
    QSqlDatabase db = Session().LiveDatabase(QStringLiteral("BENCH"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT NAME, STREET, CITY, EAN FROM LABELS ORDER BY ID")))
        return -1;
    const long before = CurrentKb();
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(180);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    TCanvas canvas(&painter, TCanvasKind::Printer);
    const double scale = 180.0 / 96.0;
    const TEtikettenTabelle catalogue;
    const TSheetGeometry sheet = *catalogue.Geometry(2);
    const int left = RoundHalfEven(PrintMargins.Left / scale), top = RoundHalfEven(PrintMargins.Top / scale);
    TBarcode barcode;
    barcode.SetTyp(int(TBarcode::TypeNames().indexOf(QStringLiteral("CodeEAN13"))));
    barcode.SetScaleY(scale);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    int n = 0;
    while (q.next()) {
        const int onPage = n % 21;
        if (n > 0 && onPage == 0)
            writer.newPage();
        const int x = left + (onPage % 3) * (sheet.Width + sheet.GapX);
        const int y = top + (onPage / 3) * (sheet.Height + sheet.GapY);
        painter.setFont(font);
        for (int i = 0; i < 3; ++i)
            painter.drawText(QPointF((x + Lines[i].X) * scale, (y + Lines[i].Y + 14) * scale), q.value(i).toString());
        barcode.SetText(q.value(3).toString());
        barcode.Left = RoundHalfEven((x + BarX) * scale);
        barcode.Top = RoundHalfEven((y + BarY) * scale);
        barcode.Width = RoundHalfEven(BarW * scale);
        barcode.Height = RoundHalfEven(BarH * scale);
        barcode.Paint(canvas);
        ++n;
    }
    painter.end();
    grownKb = PeakKb() - before;
    return CpuSeconds() - start;
}

// One run in this process: prints "seconds grownKb pages".
int RunOne(const QString& mode, int labels)
{
    QTemporaryDir dir;
    InitVariables(dir.path());
    FillTextDefaults();
    TScreen::Override(96, 1280, 1024);
    InstallFontMapping();
    TPrinter::Get().Reset();
    const TCollectedDialogs quiet; // no printer: its warning is noted, not shown
    TakePrinterMetrics();
    const QString path = dir.filePath(QStringLiteral("labels.sqlite"));
    if (!MakeDatabase(path, labels))
        return 1;
    Session().SetWorkDir(dir.path());
    Session().AddStandardAlias(QStringLiteral("BENCH"), path);
    long grown = 0;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    const double seconds = mode == QLatin1String("floor") ? RunFloor(pdf, grown) : RunLabelForm(pdf, grown);
    std::printf("%.3f %ld %lld\n", seconds, grown, static_cast<long long>(QFileInfo(pdf).size()));
    Session().CloseDatabases();
    return seconds < 0 ? 1 : 0;
}

struct TRun {
    double Seconds = -1;
    long GrownKb = 0;
    qint64 PdfBytes = 0;
};

TRun Child(const QString& mode, int labels)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), mode, QString::number(labels)});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u' ');
    TRun r;
    if (p.exitCode() == 0 && parts.size() == 3) {
        r.Seconds = parts[0].toDouble();
        r.GrownKb = parts[1].toLong();
        r.PdfBytes = parts[2].toLongLong();
    }
    return r;
}

const char* Verdict(double ratio, double target)
{
    return ratio <= target ? "met" : "missed";
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--run"))
        return RunOne(args[2], args[3].toInt());
    const int labels = args.size() > 1 ? std::max(21, args[1].toInt()) : kLabels;
    const int small = std::max(21, labels / (kLabels / kSmallLabels));

    const TRun floor = Child(QStringLiteral("floor"), labels);
    const TRun form = Child(QStringLiteral("form"), labels);
    const TRun smallForm = Child(QStringLiteral("form"), small);
    if (floor.Seconds <= 0 || form.Seconds <= 0 || smallForm.Seconds < 0) {
        std::printf("a run failed\n");
        return 0;
    }
    std::printf("floor:      %d labels in %.2f s, %ld KB added, PDF %lld bytes\n", labels, floor.Seconds, floor.GrownKb,
                static_cast<long long>(floor.PdfBytes));
    std::printf("label form: %d labels in %.2f s, %ld KB added, PDF %lld bytes\n", labels, form.Seconds, form.GrownKb,
                static_cast<long long>(form.PdfBytes));
    std::printf("label form: %d labels in %.2f s, %ld KB added\n", small, smallForm.Seconds, smallForm.GrownKb);
    const double ratio = form.Seconds / floor.Seconds;
    std::printf("\nratio label form / floor  %.2f  (target <= 2.0)  %s\n", ratio, Verdict(ratio, 2.0));
    // Flat: the larger run needs no more than the smaller one, give or take the PDF writer's
    // table of page offsets and the allocator's slack (a few hundred KB); anything kept per label
    // or per page would show as tens of MB.
    const double extraMb = double(form.GrownKb - smallForm.GrownKb) / 1024.0;
    std::printf("ratio memory the %d more labels add in MB  %.2f  (target <= 2.0)  %s\n", labels - small, extraMb,
                Verdict(extraMb, 2.0));
    return 0;
}
