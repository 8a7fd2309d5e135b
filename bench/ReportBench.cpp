// Report benchmark: a report grouped on two levels with sums and a page counter, printed to PDF
// over 10,000 and 100,000 generated rows (and 1,000,000 with the argument "million"), against a
// floor run in the same program on the same rows: a bare forward-only QSqlQuery walk that writes
// the same texts at the same places with QPdfWriter, with no layout. Prints the ratios:
//   opening the report's query and printing the report <= 2 x the floor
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
#include "report/PrintZeile.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QDir>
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

// The page counter's text, as the report's counter writes it.
QString PageText(int page, int pages)
{
    return QStringLiteral("%1 / %2").arg(page).arg(pages);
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

// The floor: the rows in group order, walked once, writing what the report writes where it puts
// it: each region's and city's name where it starts, each row's shop and amount, each city's and
// region's sum where it ends, and the page number, a new page after as many lines as a report
// page holds.
double Floor(const QString& pdf, int rows, int linesPerPage, int pages)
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
    const double dots = 180.0 / 96;
    int onPage = 0, page = 1;
    auto line = [&](int x, const QString& text) {
        if (onPage == linesPerPage) {
            painter.drawText(int(600 * dots), int(1075 * dots), PageText(page, pages));
            writer.newPage();
            onPage = 0;
            ++page;
        }
        painter.drawText(int(x * dots), int((120 + onPage * 22) * dots), text);
        ++onPage;
    };
    QString region, city;
    qint64 regionSum = 0, citySum = 0;
    bool first = true;
    while (q.next()) {
        const QString r = q.value(0).toString(), c = q.value(1).toString();
        if (!first && (r != region || c != city)) {
            line(500, QString::number(citySum));
            citySum = 0;
            if (r != region) {
                line(500, QString::number(regionSum));
                regionSum = 0;
            }
        }
        if (first || r != region)
            line(70, r);
        if (first || r != region || c != city)
            line(120, c);
        first = false;
        region = r;
        city = c;
        const qint64 amount = q.value(3).toLongLong();
        citySum += amount;
        regionSum += amount;
        line(300, q.value(2).toString());
        painter.drawText(int(500 * dots), int((120 + (onPage - 1) * 22) * dots), QString::number(amount));
    }
    line(500, QString::number(citySum));
    line(500, QString::number(regionSum));
    painter.drawText(int(600 * dots), int(1075 * dots), PageText(page, pages));
    painter.end();
    return CpuMs() - start;
}

struct TReportSetup {
    std::unique_ptr<TDYNProject> Project;
    TDynDBForm* Form = nullptr;
    TPrintTabelle* Table = nullptr;
    TCloneDataSource* Source = nullptr;
    // Opening the query into the dataset: part of the run, as the floor's query is part of its.
    double OpenMs = 0;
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
    const double openStart = CpuMs();
    const bool opened = s->SetSql(sql) && s->ReopenQuery();
    r.OpenMs = CpuMs() - openStart;
    if (!opened) {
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
    // A plain list on paper: the texts without band backgrounds or cell frames, as the floor
    // writes them.
    r.Table->SetTransparent(true);
    for (int band = 0; band < TPrintTabelle::BandCount; ++band)
        if (TPrintZeile* z = r.Table->Band(band); z && z->Active && z->Row) {
            z->Row->SetTransparent(true);
            z->Row->SetBorderWidth(0);
        }
    // "page x of y" at the bottom of every page.
    DrawRect = TDrawRect{0, 0, 0, 0, 600, 1060, 700, 1090};
    auto* counter = new TDynDBSum(r.Form, r.Form, nullptr, sfPageCounter);
    r.Form->Children->Add(counter);
    counter->SetModeA(1);
    counter->SetBorderWidth(0);
    counter->SetTransparent(true);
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
        // The best of three interleaved rounds (two for a million rows): the machine may be busy.
        // The peak memory is the first round's.
        const int rounds = rows >= 1000000 ? 2 : 3;
        double reportMs = 1e300, floorMs = 1e300, peak = 0, before = 0;
        Int32 pages = 0;
        for (int round = 0; round < rounds; ++round) {
            if (round == 0) {
                before = MemoryMb().first;
                ResetPeak();
            }
            TPrinter& printer = TPrinter::Get();
            printer.SetOutputFile(dir.filePath(QStringLiteral("report.pdf")));
            const double start = CpuMs();
            if (!printer.BeginDoc(QStringLiteral("report"))) {
                std::fprintf(stderr, "the PDF printer did not begin\n");
                return 0;
            }
            report.Form->PaintTo(*printer.Canvas());
            printer.EndDoc();
            reportMs = std::min(reportMs, CpuMs() - start + report.OpenMs);
            if (round == 0)
                peak = MemoryMb().second;
            pages = report.Table->LastPage + 1;
            const int linesPerPage = pages > 0 ? rows / pages : rows;
            floorMs = std::min(floorMs, Floor(dir.filePath(QStringLiteral("floor.pdf")), rows, linesPerPage, pages));
        }
        // KIVO_BENCH_KEEP=FOLDER keeps both documents there, to look at what each writes.
        if (const QString keep = qEnvironmentVariable("KIVO_BENCH_KEEP"); !keep.isEmpty())
            for (const char* name : {"report.pdf", "floor.pdf"}) {
                const QString target = QDir(keep).filePath(QStringLiteral("%1-%2").arg(rows).arg(QLatin1String(name)));
                QFile::remove(target);
                QFile::copy(dir.filePath(QLatin1String(name)), target);
            }

        // After a counting pass (the first page shown counts), the first and the last page.
        ShowPage(report.Form, 0);
        // Each page takes well under a millisecond: the best of many rounds.
        double first = 1e300, last = 1e300;
        for (int round = 0; round < 25; ++round) {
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
