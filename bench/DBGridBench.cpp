// Database grid benchmark: a grid bound to a table of 100,000 rows and one bound to a table of
// 1,000 rows, each scrolled from its first row to its last in 60 even jumps with every page
// painted. The grid paints only the rows in sight and makes no widget per row, so a page costs the
// same in both. Prints the ratio against its target:
//   a page of the long table   <= 2 x a page of the short table
// Pages are timed in the processor time of the program's thread, so that other programs busy on
// the same machine do not count.
#include "BenchDatabase.h"
#include "data/CloneTable.h"
#include "grids/DBTabelle.h"
#include "grids/DynDBStrGrid.h"
#include "platform/Screen.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {
// The pages painted in each table, evenly spread from its first row to its last.
constexpr int kPages = 60;

double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Result {
    int Pages = 0;
    int Widgets = 0;
    double MsPerPage = 0;
    bool ReachedEnd = false;
};

// Binds a grid to the table and pages through it to its end.
Result Scroll(QWidget& window, const QString& tableName, int rows)
{
    TTable table;
    table.Name = tableName;
    table.SetDatabaseName(QStringLiteral("BENCH"));
    table.SetTableName(tableName);
    TDataSource source;
    source.SetDataSet(&table);
    std::unique_ptr<TCloneDataSource> wrapper(TCloneDataSource::WrapTable(nullptr, &source));
    Result r;
    if (!wrapper)
        return r;
    DrawRect = TDrawRect{0, 0, 0, 0, 10, 10, 810, 510};
    TDynRichEdit holder(nullptr, &window);
    holder.resize(1000, 700);
    auto* grid = new TDynDBStrGrid(&holder, &holder);
    holder.Children->Add(grid);
    grid->BindDataSource(wrapper.get());
    grid->UpdateLayout();
    grid->show();
    holder.show();
    QCoreApplication::processEvents();
    TDBTabelle* view = grid->DBGrid;
    QScrollBar* bar = view->verticalScrollBar();
    const double start = CpuMs();
    for (int i = 0; i < kPages; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * i / (kPages - 1)));
        QCoreApplication::processEvents();
        QPixmap page = view->viewport()->grab();
        (void)page;
        ++r.Pages;
    }
    r.MsPerPage = (CpuMs() - start) / r.Pages;
    r.ReachedEnd = view->TopRow() + view->VisibleRowCount() == rows;
    r.Widgets = int(view->findChildren<QWidget*>().size());
    delete grid;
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
    QTemporaryDir dir;
    InitVariables(dir.path());
    FillTextDefaults();
    TScreen::Override(96, 1280, 1024);
    const QString path = dir.filePath(QStringLiteral("grid.sqlite"));
    const bool written = WriteBenchDatabase(path, [](QSqlDatabase&, QSqlQuery& q) {
        for (const auto& [name, rows] : {std::pair{"LONGLIST", 100000}, std::pair{"SHORTLIST", 1000}})
            if (!q.exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME TEXT, CITY TEXT, AMOUNT FLOAT)")
                            .arg(QLatin1String(name))) ||
                !q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                       "INSERT INTO %1 SELECT i, 'Name ' || i, 'City ' || (i % 97), i * 1.5 FROM n")
                            .arg(QLatin1String(name))
                            .arg(rows)))
                return false;
        return true;
    });
    if (!written)
        return 0;
    Session().SetWorkDir(dir.path());
    Session().AddStandardAlias(QStringLiteral("BENCH"), path);
    QWidget window;
    window.resize(1200, 900);

    // The best of three rounds: the machine may be busy.
    Result longList, shortList;
    longList.MsPerPage = shortList.MsPerPage = 1e300;
    for (int round = 0; round < 3; ++round) {
        if (const Result r = Scroll(window, QStringLiteral("LONGLIST"), 100000); r.MsPerPage < longList.MsPerPage)
            longList = r;
        if (const Result r = Scroll(window, QStringLiteral("SHORTLIST"), 1000); r.MsPerPage < shortList.MsPerPage)
            shortList = r;
    }
    std::printf("100,000 rows: %d pages, %.3f ms a page, %d widgets in the grid, end reached: %s\n", longList.Pages,
                longList.MsPerPage, longList.Widgets, longList.ReachedEnd ? "yes" : "no");
    std::printf("  1,000 rows: %d pages, %.3f ms a page, %d widgets in the grid, end reached: %s\n", shortList.Pages,
                shortList.MsPerPage, shortList.Widgets, shortList.ReachedEnd ? "yes" : "no");
    const double ratio = shortList.MsPerPage > 0 ? longList.MsPerPage / shortList.MsPerPage : 0;
    std::printf("\nratio page of 100,000 rows / page of 1,000 rows  %.2f  (target <= 2.0)  %s\n", ratio,
                Verdict(ratio, 2.0));
    return 0;
}
