// Dataset benchmark: a million rows of ten mixed columns, read through TQuery and through a bare
// forward-only QSqlQuery in the same run. Prints the ratios against their targets:
//   open + walk through TQuery reading every value through TField <= 1.5 x the bare walk reading
//   every value (like with like; the walk that reads no values is shown for information)
//   memory held per row by the store <= 2 x the raw size of the values
//   filtering by two conditions      <= 2 x the walk
#include "BenchDatabase.h"
#include "platform/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDateTime>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kRows = 1000000;
const char* const kSelect = "SELECT Id, Name, City, Qty, Price, OrderDate, Paid, Note, Code, Amount FROM Bench";
// The filter is applied to the opened store through SetFilter, not as SQL. With City drawn from
// eight names and Qty from 0 to 99, about 1/8 × 49/100 of the rows pass, near 61,000 of the
// million.
const char* const kFilter = "Qty > 50 AND City = 'Berlin'";

bool Generate(const QString& path)
{
    return WriteBenchDatabase(path, [](QSqlDatabase&, QSqlQuery& q) {
        bool ok = q.exec(QStringLiteral("CREATE TABLE Bench (Id INTEGER PRIMARY KEY, Name VARCHAR(30), "
                                        "City VARCHAR(20), Qty INTEGER, Price REAL, OrderDate DATETIME, "
                                        "Paid BOOLEAN, Note TEXT, Code CHAR(8), Amount NUMERIC(12,2))"));
        const char* const names[] = {"Anna Becker", "Ben Costa", "Clara Dubois", "David Eriksson", "Eva Fischer",
                                     "Felix Garcia", "Grace Hoffmann", "Hugo Ito", "Ines Jansen", "Jonas Müller"};
        const char* const cities[] = {"Berlin", "Hamburg", "Vienna", "Zurich", "Paris", "Rome", "Madrid", "London"};
        const char* const notes[] = {"", "urgent", "call before delivery", "gift wrap please", "partial delivery ok",
                                     "second attempt", "customer will collect"};
        // A fixed seed, so every run writes the same rows and the timings compare across runs.
        std::uint64_t s = 88172645463325252ull;
        auto next = [&s]() {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            // Shifting by 11 and casting to 32 bits keeps bits 11 to 42 of the state, which are
            // used through modulo.
            return static_cast<std::uint32_t>(s >> 11);
        };
        q.prepare(QStringLiteral("INSERT INTO Bench VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDateTime start(QDate(2019, 1, 1), QTime(0, 0));
        // The loop stops at the first failed insert, and fill then returns false, so
        // WriteBenchDatabase does not commit.
        for (int i = 1; ok && i <= kRows; ++i) {
            q.bindValue(0, i);
            q.bindValue(1, QString::fromUtf8(names[next() % 10]));
            q.bindValue(2, QLatin1String(cities[next() % 8]));
            q.bindValue(3, static_cast<int>(next() % 100));
            // Gives prices from 0.00 to 999.99 in steps of a cent; Amount below does the same up
            // to 9999.99.
            q.bindValue(4, (next() % 100000) / 100.0);
            // The offset is up to 6 × 365 × 86400 = 189,216,000 seconds, about six years from
            // 2019-01-01, which fits in an int. The date is stored as text.
            q.bindValue(5, start.addSecs(next() % (6 * 365 * 86400)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            q.bindValue(6, static_cast<int>(next() % 2));
            const char* note = notes[next() % 7];
            // An empty note is bound as a null QString variant, so the column is NULL. RawBytes
            // uses TOTAL for Note, which gives 0 rather than NULL when it only sees nulls.
            q.bindValue(7, *note ? QVariant(QLatin1String(note)) : QVariant(QMetaType(QMetaType::QString)));
            // The code is "C" and seven zero-padded digits, for example 42 gives "C0000042", eight
            // characters as CHAR(8) expects.
            q.bindValue(8, QStringLiteral("C%1").arg(next() % 1000000, 7, 10, QLatin1Char('0')));
            q.bindValue(9, (next() % 1000000) / 100.0);
            ok = q.exec();
        }
        return ok;
    });
}

// Touched adds up the type id of every value read, so the reads have a result that is used.
struct BareResult {
    double Ms = 0;
    long long Rows = 0;
    long long Touched = 0;
};

// The raw size of the values: eight bytes for each number and date, one for each Boolean, the
// UTF-8 bytes of each text; nulls count nothing.
double RawBytes(const QString& alias)
{
    QSqlQuery q(Session().Database(alias));
    q.exec(QStringLiteral(
        "SELECT 8 * (COUNT(Id) + COUNT(Qty) + COUNT(Price) + COUNT(OrderDate) + COUNT(Amount)) + COUNT(Paid) + "
        "SUM(LENGTH(CAST(Name AS BLOB))) + SUM(LENGTH(CAST(City AS BLOB))) + "
        "TOTAL(LENGTH(CAST(Note AS BLOB))) + SUM(LENGTH(CAST(Code AS BLOB))) FROM Bench"));
    // Returns 0 when the query yields no row.
    return q.next() ? q.value(0).toDouble() : 0;
}

BareResult BareWalk(const QString& alias)
{
    BareResult r;
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q(Session().Database(alias));
    // Forward-only lets the driver drop each row after it is read instead of keeping the whole
    // result.
    q.setForwardOnly(true);
    q.exec(QLatin1String(kSelect));
    const int cols = q.record().count();
    while (q.next()) {
        for (int c = 0; c < cols; ++c) {
            const QVariant v = q.value(c);
            r.Touched += v.typeId();
        }
        ++r.Rows;
    }
    r.Ms = timer.nsecsElapsed() / 1e6;
    return r;
}

// The timer starts before Open, so the time covers opening the query into the store as well as the
// walk. When readValues is set, every field's Value is read and the count of valid ones goes into
// checksum. A failed open ends the program with exit code 1.
double WalkQuery(TQuery& q, bool readValues, double* checksum)
{
    QElapsedTimer timer;
    timer.start();
    if (!q.Open()) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(q.LastError()));
        std::exit(1);
    }
    double sum = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        if (readValues)
            for (int i = 0; i < q.FieldCount(); ++i)
                sum += q.Fields(i)->Value().isValid();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (checksum)
        *checksum = sum;
    return ms;
}

const char* Verdict(double ratio, double target)
{
    return ratio <= target ? "met" : "missed";
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FormatSettings() = TFormatSettings::English();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    std::printf("Generating %d rows of ten columns...\n", kRows);
    QElapsedTimer gen;
    gen.start();
    if (!Generate(path))
        return 1;
    std::printf("  done in %.1f s\n", gen.elapsed() / 1000.0);
    Session().SetWorkDir(dir.path());
    Session().AddStandardAlias(QStringLiteral("BENCH"), path);
    const QString alias = QStringLiteral("BENCH");

    // Warm the file cache, then take the best of five interleaved rounds: the machine may be busy.
    BareWalk(alias);
    // Starting at 1e300 lets the first round's time replace each value through std::min.
    double bareMs = 1e300, walkMs = 1e300, readMs = 1e300, filterMs = 1e300;
    double checksum = 0;
    BareResult bare;
    std::size_t memory = 0;
    int filtered = 0;
    for (int round = 0; round < 5; ++round) {
        bare = BareWalk(alias);
        bareMs = std::min(bareMs, bare.Ms);

        TQuery q;
        q.SetDatabaseName(alias);
        q.SetSQL({QLatin1String(kSelect)});
        walkMs = std::min(walkMs, WalkQuery(q, false, nullptr));
        // Overwritten every round, so the figure printed is the last round's store.
        memory = q.MemoryUsed();
        // Both walks must have seen the same rows, or the ratios would compare different work.
        if (q.RecordCount() != bare.Rows) {
            std::fprintf(stderr, "row counts differ: %d and %lld\n", q.RecordCount(), bare.Rows);
            return 1;
        }

        QElapsedTimer timer;
        timer.start();
        // The filter runs on the already opened store; the time covers applying it and walking the
        // rows that pass, and it is set against walkMs.
        q.SetFilter(QLatin1String(kFilter));
        q.SetFiltered(true);
        int n = 0;
        for (q.First(); !q.Eof(); q.Next())
            ++n;
        filterMs = std::min(filterMs, timer.nsecsElapsed() / 1e6);
        filtered = n;
        // Closing releases this store before the second query opens its own.
        q.Close();

        // A fresh TQuery, so its open is timed from scratch like the bare walk, which also
        // executes its query inside the timing.
        TQuery r;
        r.SetDatabaseName(alias);
        r.SetSQL({QLatin1String(kSelect)});
        readMs = std::min(readMs, WalkQuery(r, true, &checksum));
    }

    // For example, a bare walk of 800 ms and a read of 1000 ms give 1.25, which meets the 1.5
    // target.
    const double readRatio = readMs / bareMs;
    const double raw = RawBytes(alias);
    // Both the store's byte count and the raw size are for all rows, so their ratio is the same as
    // per row.
    const double memRatio = static_cast<double>(memory) / raw;
    const double filterRatio = filterMs / walkMs;
    std::printf("\nrows                          %lld\n", bare.Rows);
    std::printf("bare QSqlQuery walk           %9.1f ms (every value read)\n", bareMs);
    std::printf("TQuery open + walk            %9.1f ms (no value read, for information)\n", walkMs);
    std::printf("TQuery open + walk + values   %9.1f ms (every value read through TField)\n", readMs);
    std::printf("store memory                  %9.1f bytes per row\n", static_cast<double>(memory) / bare.Rows);
    std::printf("raw size of the values        %9.1f bytes per row\n", raw / bare.Rows);
    std::printf("filter '%s': %d rows in %.1f ms\n", kFilter, filtered, filterMs);
    std::printf("\nratio values / bare    %.2f  (target <= 1.5)  %s\n", readRatio, Verdict(readRatio, 1.5));
    std::printf("ratio memory / raw     %.2f  (target <= 2.0)  %s\n", memRatio, Verdict(memRatio, 2.0));
    std::printf("ratio filter / walk    %.2f  (target <= 2.0)  %s\n", filterRatio, Verdict(filterRatio, 2.0));
    // Closes the session's connections before the temporary directory holding the file is removed.
    Session().CloseDatabases();
    return 0;
}
