// Report benchmark: a report grouped on two levels with sums and a page counter, printed to PDF
// over 10,000 and 100,000 generated rows (and 1,000,000 with the argument "million"), against a
// floor run in the same program on the same rows: a bare forward-only QSqlQuery walk that writes
// the same texts at the same places with QPdfWriter, with no layout. Prints the ratios:
//   printing the report              <= 2 x the floor
//   memory the print takes beyond the dataset's own store <= 64 MB
//   showing the last page after the counting pass <= 1.2 x showing the first
// Times are the processor time of the program's thread, so that other programs busy on the same
// machine do not count.
#include "BenchDatabase.h"
#include "data/CloneTable.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ObjectList.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "report/DynPrintTabelle.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The resident memory of the process now and at its peak, in MB (Linux).
std::pair<double, double> MemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double now = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                now = parts[1].toDouble() / 1024;
            if (parts.size() >= 2 && parts[0] == "VmHWM:")
                peak = parts[1].toDouble() / 1024;
        }
    return {now, peak};
}

// Resets the peak of the resident memory, so that a phase's own peak can be read (Linux).
void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

const char* Verdict(double value, double target)
{
    return value <= target ? "met" : "missed";
}

QString TableOf(int rows)
{
    return QStringLiteral("SALES%1").arg(rows);
}

QString SelectOf(int rows)
{
    return QStringLiteral("SELECT REGION, CITY, SHOP, AMOUNT FROM ") + TableOf(rows);
}

// The floor: the rows in group order, walked once, each row's shop and amount and each group's
// name written where the report puts them, a new page after as many rows as a report page holds.
double Floor(const QString& pdf, int rows, int rowsPerPage)
{
    const double start = CpuMs();
    QPdfWriter writer(pdf);
    writer.setResolution(180);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    painter.setFont(font);
    QSqlQuery q(Session().Database(QStringLiteral("BENCH")));
    q.setForwardOnly(true);
    q.exec(SelectOf(rows) + QStringLiteral(" ORDER BY REGION, CITY"));
    int onPage = 0;
    QString region, city;
    qint64 sum = 0;
    const double dots = 180.0 / 96;
    while (q.next()) {
        if (onPage == rowsPerPage) {
            writer.newPage();
            onPage = 0;
        }
        const int y = int((120 + onPage * 22) * dots);
        if (q.value(0).toString() != region || q.value(1).toString() != city) {
            region = q.value(0).toString();
            city = q.value(1).toString();
            painter.drawText(int(70 * dots), y, region + QLatin1Char(' ') + city);
        }
        sum += q.value(3).toLongLong();
        painter.drawText(int(300 * dots), y, q.value(2).toString());
        painter.drawText(int(500 * dots), y, QString::number(q.value(3).toLongLong()));
        painter.drawText(int(600 * dots), y, QString::number(sum));
        ++onPage;
    }
    painter.end();
    return CpuMs() - start;
}

struct TReportSetup {
    std::unique_ptr<TDYNProject> Project;
    TDynDBForm* Form = nullptr;
    TPrintTabelle* Table = nullptr;
    TCloneDataSource* Source = nullptr;
};

TReportSetup MakeReport(QWidget& window, int rows)
{
    TReportSetup r;
    r.Project = std::make_unique<TDYNProject>(nullptr, &window);
    r.Form = r.Project->NewForm();
    CurrentForm = r.Form;
    CurrentParent = r.Form;
    r.Form->UpdateLayout();
    TCloneDataSource* s = TCloneDataSource::CreateOwnQuery(r.Project.get());
    s->Name = QStringLiteral("Sales");
    const QStringList sql{SelectOf(rows)};
    s->DatabaseName = QStringLiteral("BENCH");
    s->Query->SetDatabaseName(QStringLiteral("BENCH"));
    s->Query->SetSQL(sql);
    s->QuerySql.Assign(sql);
    if (!s->SetSql(sql) || !s->ReopenQuery()) {
        std::fprintf(stderr, "the query did not open: %s\n", qPrintable(s->Query->LastError()));
        delete s;
        return r;
    }
    r.Project->DataSources.Add(s);
    r.Source = s;
    DrawRect = TDrawRect{0, 0, 0, 0, 60, 100, 700, 1000};
    r.Table = new TPrintTabelle(r.Form, r.Form);
    r.Form->Children->Add(r.Table);
    r.Table->UpdateLayout();
    r.Table->show();
    r.Table->BindDataSource(s);
    r.Table->ChooseGrouping(2);
    // The page number at the bottom of every page.
    DrawRect = TDrawRect{0, 0, 0, 0, 600, 1060, 700, 1090};
    auto* counter = new TDynDBSum(r.Form, r.Form, nullptr, sfPageCounter);
    r.Form->Children->Add(counter);
    counter->UpdateLayout();
    counter->show();
    return r;
}

double ShowPage(TDynDBForm* form, Int32 page)
{
    QImage image(form->pwidth, form->pheight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const double start = CpuMs();
    {
        TCanvas canvas(&image, TCanvasKind::Page);
        form->PageIndex = page;
        form->PaintTo(canvas);
    }
    return CpuMs() - start;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Messages (no printer installed) are collected, not shown: nothing waits for a click.
    TCollectedDialogs quiet;
    QTemporaryDir dir;
    InitVariables(dir.path());
    FillTextDefaults();
    InstallFontMapping();
    TScreen::Override(96, 1280, 1024);
    TPrinter::Get().Reset();
    TakePrinterMetrics();
    std::vector<int> sizes{10000, 100000};
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "million")
            sizes.push_back(1000000);
    const QString path = dir.filePath(QStringLiteral("report.sqlite"));
    const bool written = WriteBenchDatabase(path, [&sizes](QSqlDatabase&, QSqlQuery& q) {
        for (int rows : sizes)
            if (!q.exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, REGION TEXT, CITY TEXT, SHOP TEXT, "
                                       "AMOUNT INTEGER)")
                            .arg(TableOf(rows)))
                || !q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                          "INSERT INTO %1 SELECT i, 'Region ' || (i % 7), 'City ' || (i % 23), "
                                          "'Shop ' || i, (i * 37) % 1000 FROM n")
                               .arg(TableOf(rows))
                               .arg(rows)))
                return false;
        return true;
    });
    if (!written) {
        std::fprintf(stderr, "the rows could not be written\n");
        return 0;
    }
    Session().SetWorkDir(dir.path());
    Session().AddStandardAlias(QStringLiteral("BENCH"), path);
    QWidget window;
    window.resize(1200, 900);

    for (int rows : sizes) {
        std::printf("%d rows...\n", rows);
        TReportSetup report = MakeReport(window, rows);
        if (!report.Table)
            return 0;
        const double store = double(report.Source->DataSet->MemoryUsed()) / (1024 * 1024);
        const double before = MemoryMb().first;
        ResetPeak();
        TPrinter& printer = TPrinter::Get();
        printer.SetOutputFile(dir.filePath(QStringLiteral("report.pdf")));
        const double start = CpuMs();
        if (!printer.BeginDoc(QStringLiteral("report"))) {
            std::fprintf(stderr, "the PDF printer did not begin\n");
            return 0;
        }
        report.Form->PaintTo(*printer.Canvas());
        printer.EndDoc();
        const double reportMs = CpuMs() - start;
        const double peak = MemoryMb().second;
        const Int32 pages = report.Table->LastPage + 1;
        const int rowsPerPage = pages > 0 ? rows / pages : rows;
        const double floorMs = Floor(dir.filePath(QStringLiteral("floor.pdf")), rows, rowsPerPage);

        // After a counting pass (the first page shown counts), the first and the last page.
        ShowPage(report.Form, 0);
        double first = 1e300, last = 1e300;
        for (int round = 0; round < 3; ++round) {
            first = std::min(first, ShowPage(report.Form, 0));
            last = std::min(last, ShowPage(report.Form, report.Table->LastPage));
        }
        const double beyondStore = std::max(0.0, peak - before);
        std::printf("%d rows, %d pages: report %.0f ms, floor %.0f ms; first page %.1f ms, last page %.1f ms; "
                    "store %.1f MB, memory the print took %.1f MB\n",
                    rows, pages, reportMs, floorMs, first, last, store, beyondStore);
        const double ratio = reportMs / floorMs;
        std::printf("ratio report / floor (%d rows)  %.2f  (target <= 2.0)  %s\n", rows, ratio, Verdict(ratio, 2.0));
        const double pageRatio = last / first;
        std::printf("ratio last page / first page (%d rows)  %.2f  (target <= 1.2)  %s\n", rows, pageRatio,
                    Verdict(pageRatio, 1.2));
        std::printf("ratio memory beyond the store in MB (%d rows)  %.1f  (target <= 64)  %s\n", rows, beyondStore,
                    Verdict(beyondStore, 64));
        report.Project.reset();
    }
    Session().CloseDatabases();
    return 0;
}
