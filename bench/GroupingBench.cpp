// Grouping benchmark: 100,000 records with a unique text key, grouped by that key through the
// dataset wrapper, against the least any grouping has to do in the same run: read every key into
// a list and sort it case-insensitively. Prints the ratio against its target:
//   building the groups <= 3 x reading and sorting the keys (the groups of n distinct keys are
//   found in one scan with a hash and sorted once, so the cost grows as n log n, not n x n)
#include "BenchDatabase.h"
#include "data/CloneTable.h"
#include "platform/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
constexpr int kRows = 100000;
constexpr double kTarget = 3.0;

bool Generate(const QString& path)
{
    return WriteBenchDatabase(path, [](QSqlDatabase&, QSqlQuery& q) {
        bool ok = q.exec(QStringLiteral("CREATE TABLE Keys (Id INTEGER PRIMARY KEY, Code VARCHAR(12))"));
        q.prepare(QStringLiteral("INSERT INTO Keys VALUES (?, ?)"));
        // Unique codes in no particular order.
        for (int i = 0; ok && i < kRows; ++i) {
            q.bindValue(0, i + 1);
            q.bindValue(1, QStringLiteral("K%1").arg((static_cast<long long>(i) * 7919) % kRows, 8, 10, QLatin1Char('0')));
            ok = q.exec();
        }
        return ok;
    });
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FormatSettings() = TFormatSettings::English();
    QTemporaryDir dir;
    if (!dir.isValid() || !Generate(dir.filePath(QStringLiteral("keys.sqlite"))))
        return 1;
    Session().SetWorkDir(dir.path());
    Session().AddStandardAlias(QStringLiteral("BENCH"), dir.filePath(QStringLiteral("keys.sqlite")));

    std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
    w->Query->SetDatabaseName(QStringLiteral("BENCH"));
    w->Query->SetSQL({QStringLiteral("SELECT Id, Code FROM Keys")});
    if (!w->ReopenQuery()) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(w->Query->LastError()));
        return 1;
    }
    TField* code = w->DataSet->FindField(QStringLiteral("Code"));
    SGruppenFilter by;
    by.Field = code;

    // Best of three interleaved rounds: the machine may be busy.
    double sortMs = 1e300, groupMs = 1e300;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        QStringList keys;
        keys.reserve(kRows);
        for (w->DataSet->First(); !w->DataSet->Eof(); w->DataSet->Next())
            keys << code->AsString();
        std::sort(keys.begin(), keys.end(),
                  [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        sortMs = std::min(sortMs, timer.nsecsElapsed() / 1e6);

        timer.restart();
        w->BuildGroups(by);
        groupMs = std::min(groupMs, timer.nsecsElapsed() / 1e6);
        if (w->Groups.Count() != kRows || keys.size() != kRows) {
            std::fprintf(stderr, "%d groups of %d keys instead of %d\n", w->Groups.Count(), int(keys.size()), kRows);
            return 1;
        }
    }
    const double ratio = groupMs / sortMs;
    std::printf("records                       %d, each with a key of its own\n", kRows);
    std::printf("keys read and sorted          %9.1f ms\n", sortMs);
    std::printf("groups by the key             %9.1f ms\n", groupMs);
    std::printf("\nratio grouping / sorting  %.2f  (target <= %.1f)  %s\n", ratio, kTarget,
                ratio <= kTarget ? "met" : "missed");
    w.reset();
    Session().CloseDatabases();
    return 0;
}
