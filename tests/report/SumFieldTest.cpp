// The sum, counter and data field over the demo database: values, sums and counters against the
// same figures computed by SQL, the band protocol of a report run, exact money sums, the number
// and date texts, the associated field, memo and picture fields, and the record.
#include "data/CloneTable.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "platform/FormatSettings.h"
#include "platform/MemoryStream.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "report/DynDBSum.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QFile>
#include <QLocale>
#include <QSqlRecord>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The rows of a statement over a database file, each as a list of values.
std::vector<QVariantList> SqlRows(const QString& path, const QString& sql)
{
    std::vector<QVariantList> rows;
    // The inner block destroys the database and query handles before removeDatabase runs; Qt warns
    // about a connection still in use if any handle outlives that call. The fixed connection name
    // is reused on every call.
    const QString conn = QStringLiteral("sum.test.sql");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        // EXPECT rather than ASSERT because gtest's ASSERT only works in functions returning void;
        // a failed open or statement is recorded and the rows read so far are returned.
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        while (q.next()) {
            QVariantList row;
            // The record's count is the number of result columns, so each row keeps every selected
            // value in column order.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows.push_back(row);
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return rows;
}

// A money text as the pinned English settings write it.
QString Money(qint64 cents)
{
    // Splits the cents into a grouped whole part and a two-digit remainder, e.g. 123405 gives
    // "1,234" and "05", so the text is "$1,234.05".
    const QString whole = QLocale(QLocale::English, QLocale::UnitedStates).toString(cents / 100);
    return u'$' + whole + u'.' + QString::number(cents % 100).rightJustified(2, u'0');
}

// The FormatNumber cases below show that a Decimal counts ten-thousandths (12345000 is 1234.50),
// so dividing Int by 100 gives cents. The remainder check fails if digits below a cent would be
// cut off.
qint64 Cents(const TSumValue& v)
{
    EXPECT_EQ(v.Kind, TSumValue::TKind::Decimal);
    EXPECT_EQ(v.Int % 100, 0) << "no fraction of a cent";
    return v.Int / 100;
}

// Runs each test on a widget window with pinned screen, printer and English format settings;
// fields are parented to that window and bound to queries owned by the fixture.
class SumFields : public testing::Test {
protected:
    // Runs once for the whole suite: the temporary directory, the numbers database and its alias
    // file are shared by every test. N holds values above the 32-bit range, and the three rows sum
    // to 12,000,000,000.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        // A second database beside the demo one, for whole-number and decimal cases.
        RunStatements({
            "CREATE TABLE Big (N BIGINT, W WORD, D NUMERIC(8,3), B INTEGER)",
            "INSERT INTO Big VALUES (5000000000, 5, 12.345, 0)",
            "INSERT INTO Big VALUES (4000000000, 7, 0.5, 2)",
            "INSERT INTO Big VALUES (3000000000, 9, 1.25, 4)",
        });
        // Declares the NUMBERS alias that Open takes as its second argument, pointing at the file
        // RunStatements writes.
        QFile ini(dir->filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[NUMBERS]\nDriver=SQLITE\nPath=numbers.sqlite\n");
    }
    static void TearDownTestSuite()
    {
        // Databases are closed before the directory is deleted, so no database file is still open
        // when its directory is removed.
        Session().CloseDatabases();
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        // Runs before every test, so a test that changes format settings (the separators in
        // NumberTextsFollowTheFieldType) does not leak them into the next one.
        InitVariables(dir->path());
        FillTextDefaults();
        TScreen::Override(96, 1280, 1024);
        TPrinter::Get().Reset();
        FormatSettings() = TFormatSettings::English();
        Session().SetWorkDir(dir->path());
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
    }
    void TearDown() override
    {
        // A page set for output would otherwise stay in effect for the page counters of later
        // tests.
        TDynDBSum::SetOutputPage(0);
        window.reset(); // the fields leave their sources first
        // The sources must outlive the window, so they are cleared only after it.
        sources.clear();
        TScreen::ClearOverride();
    }

    static QString DemoPath() { return Session().DemoDatabasePath(); }

    // An ASSERT failure inside this helper only returns from the helper; the calling test carries
    // on.
    static void RunStatements(std::initializer_list<const char*> statements)
    {
        const QString conn = QStringLiteral("sum.test.setup");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(dir->filePath(QStringLiteral("numbers.sqlite")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const char* sql : statements)
                ASSERT_TRUE(q.exec(QLatin1String(sql))) << sql << ": " << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(conn);
    }

    // An own query of the alias, opened.
    TCloneDataSource* Open(const QString& sql, const QString& alias = QStringLiteral("DEMO"))
    {
        // The name Q0, Q1, … comes from the number of sources so far, so each source in a test has
        // its own name. The fixture keeps ownership; the returned pointer stays valid until
        // TearDown.
        std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
        w->Name = QStringLiteral("Q") + QString::number(sources.size());
        w->Query->SetDatabaseName(alias);
        w->Query->SetSQL({sql});
        w->QuerySql.Assign(QStringList{sql});
        // The SQL is set on the query, on QuerySql and through SetSql before the query is opened
        // again, and each step's failure is reported.
        EXPECT_TRUE(w->SetSql({sql}));
        EXPECT_TRUE(w->ReopenQuery()) << w->Query->LastError().toStdString();
        sources.push_back(std::move(w));
        return sources.back().get();
    }

    // A sum field on the window bound to a field of the source.
    TDynDBSum* Field(TCloneDataSource* source, const QString& fieldName, Int32 function = sfDatafield)
    {
        // The window is passed as owner; tests never delete a field, and the fields go with the
        // window in TearDown.
        auto* o = new TDynDBSum(nullptr, window.get());
        o->SetFunction(function);
        // A null source gives an unbound field, which the counter tests use.
        if (source) {
            o->BindDataSource(source);
            TField* f = source->DataSet->FindField(fieldName);
            EXPECT_NE(f, nullptr) << fieldName.toStdString();
            o->BindField(f);
        }
        return o;
    }

    static QString Shown(TDynDBSum* o)
    {
        // DataChanged refreshes the field from the current record and result before the text is
        // read.
        o->DataChanged();
        return o->Text();
    }

    static QTemporaryDir* dir;
    std::unique_ptr<QWidget> window;
    std::vector<std::unique_ptr<TCloneDataSource>> sources;
};
QTemporaryDir* SumFields::dir = nullptr;

// ---- moving through the records ----

TEST_F(SumFields, RecordMovesKeepSumsAndValuesEqualToSql)
{
    // A fixed order makes the dataset's position match LIMIT and OFFSET in the checking SQL.
    const QString rows = QStringLiteral("SELECT OrderNo, LineNo, Quantity, Price, Discount FROM OrderLines "
                                        "ORDER BY OrderNo, LineNo");
    TCloneDataSource* s = Open(rows);
    const int count = s->DataSet->RecordCount();
    // More than 20 lines keep the nine forward and three backward moves inside the table.
    ASSERT_GT(count, 20);
    TDynDBSum* quantities = Field(s, "Quantity", sfSum);
    TDynDBSum* money = Field(s, "Price", sfSum);
    // The value of the current line: price x quantity, in the price's kind.
    TDynDBSum* amount = Field(s, "Price");
    amount->SetFormula(sfMultiplication);
    amount->BindSecondField(s->DataSet->FindField("Quantity"));

    struct Step {
        const char* What;
        std::function<void()> Move;
        // Trace: first gives 1, nine times next gives 10, three times prior gives 7. A move back
        // must take lines out of the sums, and a move past either end leaves them unchanged.
        int Rows; // the sums cover the first Rows lines; the current line is the last of them
    };
    const Step steps[] = {
        {"first", [&] { s->MoveFirst(); }, 1},
        {"nine times next", [&] { for (int i = 0; i < 9; ++i) s->MoveNext(); }, 10},
        {"three times prior", [&] { for (int i = 0; i < 3; ++i) s->MovePrior(); }, 7},
        {"last", [&] { s->MoveLast(); }, count},
        {"next on the last", [&] { s->MoveNext(); }, count},
        {"prior", [&] { s->MovePrior(); }, count - 1},
        {"first again", [&] { s->MoveFirst(); }, 1},
        {"prior on the first", [&] { s->MovePrior(); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        step.Move();
        // Prices are summed as rounded integer cents, so the SQL figure has no floating drift and
        // compares exactly with Cents.
        const auto sums = SqlRows(DemoPath(), QStringLiteral("SELECT SUM(Quantity), SUM(CAST(ROUND(Price * 100) AS INTEGER)) "
                                                             "FROM (%1 LIMIT %2)").arg(rows).arg(step.Rows));
        // OFFSET Rows-1 selects the current line, e.g. Rows 7 reads the seventh line at offset 6.
        const auto line = SqlRows(DemoPath(), QStringLiteral("SELECT CAST(ROUND(Quantity * Price * 100) AS INTEGER) "
                                                             "FROM (%1 LIMIT 1 OFFSET %2)").arg(rows).arg(step.Rows - 1));
        EXPECT_EQ(quantities->Result(), TSumValue::Integer(sums[0][0].toLongLong()));
        // An integer sum is shown right-justified to a width of 10.
        EXPECT_EQ(Shown(quantities), QString::number(sums[0][0].toLongLong()).rightJustified(10));
        EXPECT_EQ(Cents(money->Result()), sums[0][1].toLongLong());
        EXPECT_EQ(Cents(amount->Result()), line[0][0].toLongLong());
    }
}

// The band protocol of a report run grouped by order: each data row is announced to the fields
// (data event 3) before the "Text" band prints; a band counts its fields, draws them and resets
// them; a group header resets the "Text" band's fields with event 3 and, afterwards, the
// "Groupfooter" band's with event 7. So a sum in "Text" runs within its group, a record counter
// there counts every line, and the group footer shows the group's sums and line count.
TEST_F(SumFields, BandsCountAndResetLikeSqlGroups)
{
    TCloneDataSource* s = Open(QStringLiteral("SELECT OrderNo, LineNo, Quantity, Price FROM OrderLines "
                                              "WHERE OrderNo <= 1060 ORDER BY OrderNo, LineNo"));
    struct Band {
        int Index;
        std::vector<TDynDBSum*> Fields;
    };
    // Each band carries the index that its fields get as band index and that print passes to
    // CountOnPrint and ResetValue.
    Band header{biGroupHeader, {}}, text{biText, {}}, footer{biGroupFooter, {}}, pageFooter{biFooter, {}};
    auto add = [&](Band& band, const char* field, Int32 function) {
        TDynDBSum* o = Field(s, field, function);
        o->SetBandIndex(band.Index);
        band.Fields.push_back(o);
        return o;
    };
    TDynDBSum* groups = add(header, "OrderNo", sfGroupCounter);
    TDynDBSum* running = add(text, "Quantity", sfSum);
    TDynDBSum* lineInGroup = add(text, "OrderNo", sfGroupRecordCounter);
    TDynDBSum* printed = add(text, "OrderNo", sfRecordCounter);
    TDynDBSum* groupQuantity = add(footer, "Quantity", sfSum);
    TDynDBSum* groupMoney = add(footer, "Price", sfSum);
    TDynDBSum* groupLines = add(footer, "OrderNo", sfGroupRecordCounter);
    TDynDBSum* total = add(pageFooter, "Price", sfSum);

    std::vector<QString> footerTexts, headerTexts, textTexts;
    auto reset = [](Band& band, int event) {
        for (TDynDBSum* o : band.Fields)
            o->ResetValue(event);
    };
    // The order is count, then draw, then reset, so the text drawn holds the count of this print
    // and the reset only affects the next one.
    auto print = [&](Band& band, std::vector<QString>& shown) {
        for (TDynDBSum* o : band.Fields)
            o->CountOnPrint(band.Index);
        QString row;
        for (TDynDBSum* o : band.Fields)
            row += Shown(o).trimmed() + u'|';
        shown.push_back(row);
        reset(band, band.Index);
        if (band.Index == biGroupHeader)
            reset(text, biGroupHeader2);
    };

    // Every band starts the run with the run-start reset.
    for (Band* b : {&header, &text, &footer, &pageFooter})
        reset(*b, biRunStart);
    TDataSet* ds = s->DataSet;
    ds->First();
    QVariant order;
    // A group starts when OrderNo differs from the previous row; on the first row order is still
    // invalid, so the header prints without a footer before it.
    while (!ds->Eof()) {
        const QVariant now = ds->FindField("OrderNo")->Value();
        if (now != order) {
            if (order.isValid())
                print(footer, footerTexts);
            print(header, headerTexts);
            // The footer's fields are reset with the group-footer event right after the header, so
            // its sums cover only the new order.
            reset(footer, biGroupFooter);
            order = now;
        }
        s->NotifyLinked(3);
        print(text, textTexts);
        s->StepNext();
    }
    // The last group has no following row to close it, so its footer is printed after the loop.
    print(footer, footerTexts);

    std::vector<QString> expectFooter, expectHeader, expectText;
    // Per order: quantity sum, money as printed by Money, and line count, in the footer fields'
    // order.
    for (const QVariantList& r : SqlRows(DemoPath(), QStringLiteral(
             "SELECT SUM(Quantity), SUM(CAST(ROUND(Price * 100) AS INTEGER)), COUNT(*) FROM OrderLines "
             "WHERE OrderNo <= 1060 GROUP BY OrderNo ORDER BY OrderNo"))) {
        const qint64 cents = r[1].toLongLong();
        expectFooter.push_back(QStringLiteral("%1|%2|%3|").arg(r[0].toLongLong())
                                   .arg(Money(cents))
                                   .arg(r[2].toLongLong()));
        // Headers are expected to number the groups 1, 2, 3, … in order.
        expectHeader.push_back(QString::number(expectHeader.size() + 1) + u'|');
    }
    // The two window functions give the running quantity and line number within each order, and
    // the overall line number, matching the running, lineInGroup and printed fields.
    const auto lines = SqlRows(DemoPath(), QStringLiteral(
        "SELECT SUM(Quantity) OVER (PARTITION BY OrderNo ORDER BY LineNo), "
        "ROW_NUMBER() OVER (PARTITION BY OrderNo ORDER BY LineNo), ROW_NUMBER() OVER (ORDER BY OrderNo, LineNo) "
        "FROM OrderLines WHERE OrderNo <= 1060 ORDER BY OrderNo, LineNo"));
    for (const QVariantList& r : lines)
        expectText.push_back(QStringLiteral("%1|%2|%3|").arg(r[0].toLongLong()).arg(r[1].toLongLong()).arg(r[2].toLongLong()));
    EXPECT_EQ(headerTexts, expectHeader);
    EXPECT_EQ(textTexts, expectText);
    EXPECT_EQ(footerTexts, expectFooter);

    // Only the start of a run resets a sum of the "Footer" band; it has summed every line.
    const auto all = SqlRows(DemoPath(), QStringLiteral(
        "SELECT SUM(CAST(ROUND(Price * 100) AS INTEGER)) FROM OrderLines WHERE OrderNo <= 1060"));
    EXPECT_EQ(Cents(total->Result()), all[0][0].toLongLong());
    // The run-start reset is what clears the total.
    reset(pageFooter, biRunStart);
    EXPECT_TRUE(total->Result().IsZero());
    (void)groups, (void)running, (void)lineInGroup, (void)printed, (void)groupQuantity, (void)groupMoney,
        (void)groupLines;
}

TEST_F(SumFields, GroupCounterOfTheInnerHeaderStartsAgainAfterEachOuterGroup)
{
    auto* inner = Field(nullptr, QString(), sfGroupCounter);
    auto* outer = Field(nullptr, QString(), sfGroupCounter);
    inner->SetBandIndex(biGroupHeader2);
    outer->SetBandIndex(biGroupHeader);
    for (int outerGroup = 0; outerGroup < 2; ++outerGroup) {
        // Only a print with the field's own band index counts: outer counts once per outer group,
        // inner once per inner header.
        outer->CountOnPrint(biGroupHeader);
        for (int i = 0; i < 3; ++i) {
            inner->CountOnPrint(biGroupHeader2);
            outer->CountOnPrint(biGroupHeader2); // another band's print does not count
            // The inner footer's event leaves the inner counter running, so it reaches 3 after
            // three inner groups.
            inner->ResetValue(biGroupFooter2);
        }
        EXPECT_EQ(Shown(inner), "3");
        // The outer group footer resets the inner header's fields with its own event.
        inner->ResetValue(biGroupFooter);
        outer->ResetValue(biGroupFooter);
    }
    // The second outer footer has just reset inner to 0, while outer, untouched by the
    // group-footer event, shows the 2 outer groups.
    EXPECT_EQ(Shown(inner), "0");
    EXPECT_EQ(Shown(outer), "2");
}

// ---- money and whole numbers ----

TEST_F(SumFields, AMillionTimesTenCentsIsExactlyOneHundredThousand)
{
    // The recursive CTE inserts one million rows of 0.10 into a currency, an exact numeric and a
    // float column.
    RunStatements({
        "CREATE TABLE Money (Amount CURRENCY, Exact NUMERIC(12,2), Approx FLOAT)",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
        "INSERT INTO Money SELECT 0.10, 0.10, 0.10 FROM n",
    });
    TCloneDataSource* s = Open(QStringLiteral("SELECT Amount, Exact, Approx FROM Money"), QStringLiteral("NUMBERS"));
    // ASSERT because the loop below depends on exactly this many records.
    ASSERT_EQ(s->DataSet->RecordCount(), 1000000);
    TDynDBSum* currency = Field(s, "Amount", sfSum);
    TDynDBSum* decimal = Field(s, "Exact", sfSum);
    TDynDBSum* floating = Field(s, "Approx", sfSum);
    // Ten decimals make any float drift visible in the text.
    decimal->SetDigitsAfter(10);
    floating->SetDigitsAfter(10);

    s->MoveFirst();
    // After MoveFirst, 999,999 forward moves reach the last record, so the sums cover all
    // 1,000,000 rows: 1,000,000 × 0.10 = 100,000.
    for (int i = 1; i < 1000000; ++i)
        s->MoveNext();
    EXPECT_EQ(currency->Result(), TSumValue::Decimal(100000 * TSumValue::DecimalUnit));
    EXPECT_EQ(decimal->Result(), TSumValue::Decimal(100000 * TSumValue::DecimalUnit));
    EXPECT_EQ(Shown(currency), "$100,000.00");
    EXPECT_EQ(Shown(decimal), "100000.0000000000");
    // A float field drifts; the test would see it.
    EXPECT_NE(Shown(floating), "100000.0000000000");

    // Jumping to the last record sums every record the same way.
    s->MoveFirst();
    // Reaching the last record in one jump must give the same exact sums as stepping through every
    // record.
    s->MoveLast();
    EXPECT_EQ(currency->Result(), TSumValue::Decimal(100000 * TSumValue::DecimalUnit));
    EXPECT_EQ(Shown(decimal), "100000.0000000000");
}

TEST_F(SumFields, WholeNumbersStayWholeAndSixtyFourBitWide)
{
    TCloneDataSource* s = Open(QStringLiteral("SELECT N, W, D, B FROM Big"), QStringLiteral("NUMBERS"));
    // N's first value, 5,000,000,000, does not fit in 32 bits.
    TDynDBSum* big = Field(s, "N");
    TDynDBSum* bigSum = Field(s, "N", sfSum);
    TDynDBSum* word = Field(s, "W");
    TDynDBSum* bcd = Field(s, "D");
    s->MoveFirst();
    EXPECT_EQ(Shown(big).trimmed(), "5000000000");
    EXPECT_EQ(Shown(word).trimmed(), "5") << "decimals do not become leading zeros";
    // A decimal field is a number and shows its own decimals.
    EXPECT_TRUE(bcd->NumericBound);
    EXPECT_EQ(bcd->Decimals, 3);
    EXPECT_EQ(Shown(bcd).trimmed(), "12.345");
    s->MoveLast();
    // At the last record the sum covers all three rows: 5e9 + 4e9 + 3e9 = 12e9.
    EXPECT_EQ(Shown(bigSum).trimmed(), "12000000000");
    // The stored value keeps the full 64-bit sum.
    EXPECT_EQ(bigSum->Value.toLongLong(), 12000000000LL);
}

// ---- formulas and the associated field ----

TEST_F(SumFields, FormulasWithPercentAndTheAssociatedField)
{
    TCloneDataSource* s = Open(QStringLiteral("SELECT N, W, D, B FROM Big"), QStringLiteral("NUMBERS"));
    s->MoveFirst(); // W = 5, D = 12.345, B = 0
    TDynDBSum* o = Field(s, "W");
    TField* d = s->DataSet->FindField("D");
    TField* zero = s->DataSet->FindField("B");
    struct Case {
        Int32 Formula;
        TField* Second;
        double Percent;
        const char* Text;
    };
    const Case cases[] = {
        {sfAddition, d, 100, "17"},       // [5 + 12.345]
        {sfSubtraction, d, 100, "-7"},    // [5 - 12.345]
        {sfMultiplication, d, 100, "62"}, // [61.725]
        {sfDivision, d, 100, "0"},        // [0.405]
        {sfDivision, zero, 100, "0"},     // by zero
        {5, d, 100, "5"},                 // combines nothing: the first value
        {sfNone, nullptr, 50, "2"},       // [2.5], halves to even
        {sfAddition, d, 200, "35"},       // [34.69]
    };
    // Every case reuses the same field and sets its second field, formula and percent again, so no
    // setting carries over from one case to the next; the text is the combined value scaled by
    // Percent and rounded to a whole number.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "formula " << c.Formula << ", percent " << c.Percent);
        o->BindSecondField(c.Second);
        o->SetFormula(c.Formula);
        o->SetPercent(c.Percent);
        EXPECT_EQ(Shown(o).trimmed(), c.Text);
    }
    // A formula above 5 is refused.
    o->SetFormula(6);
    EXPECT_EQ(o->Formula, sfAddition);

    // A text field as second field makes the value a text; clearing it makes it a number again.
    TCloneDataSource* demo = Open(QStringLiteral("SELECT Quantity, OrderNo, LineNo FROM OrderLines ORDER BY OrderNo, LineNo"));
    TCloneDataSource* names = Open(QStringLiteral("SELECT Name, Weight FROM Products"));
    TDynDBSum* weight = Field(names, "Weight");
    // Name is a text column, so pairing it with Weight turns the value into a text.
    weight->BindSecondField(names->DataSet->FindField("Name"));
    EXPECT_FALSE(weight->NumericBound);
    weight->BindSecondField(nullptr);
    EXPECT_TRUE(weight->NumericBound);
    // An unbound second field is stored under the name "nil", which the record test expects as the
    // default too.
    EXPECT_EQ(weight->SecondFieldName, "nil");
    // The associated field follows the dataset when it opens again and replaces its fields.
    TDynDBSum* line = Field(demo, "Quantity");
    line->BindSecondField(demo->DataSet->FindField("LineNo"));
    line->SetFormula(sfAddition);
    // Reopening replaces the dataset's fields; the check below passes only if the field and its
    // second field find the new LineNo and Quantity fields.
    ASSERT_TRUE(demo->ReopenQuery());
    demo->MoveFirst();
    const auto first = SqlRows(DemoPath(), QStringLiteral(
        "SELECT Quantity + LineNo FROM OrderLines ORDER BY OrderNo, LineNo LIMIT 1"));
    EXPECT_EQ(Shown(line).trimmed(), first[0][0].toString());
}

// ---- texts ----

TEST_F(SumFields, NumberTextsFollowTheFieldType)
{
    struct Case {
        TSumValue Value;
        TFieldType Type;
        int Width, Decimals;
        const char* Text;
    };
    const Case cases[] = {
        {TSumValue::Float(3.14159), ftFloat, 7, 2, "   3.14"},
        {TSumValue::Float(-2.75), ftFloat, 0, 1, "-2.8"},
        {TSumValue::Float(-0.001), ftFloat, 0, 2, "0.00"},
        {TSumValue::Decimal(12345000), ftCurrency, 12, 2, "   $1,234.50"},
        {TSumValue::Decimal(-12345000), ftCurrency, 0, 2, "-$1,234.50"},
        {TSumValue::Decimal(1234567890123), ftCurrency, 0, 4, "$123,456,789.01"},
        {TSumValue::Integer(42), ftInteger, 6, 2, "    42"},
        {TSumValue::Integer(5), ftWord, 3, 2, "  5"},
        {TSumValue::Integer(-9000000000LL), ftLargeint, 0, 0, "-9000000000"},
        {TSumValue::Decimal(123450), ftBCD, 0, 2, "12.35"},
        {TSumValue::Decimal(-123450), ftBCD, 0, 1, "-12.3"},
        {TSumValue::Decimal(5), ftBCD, 0, 6, "0.000500"},
        {TSumValue::Float(2.5), ftSmallint, 0, 2, "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDynDBSum::FormatNumber(c.Value, c.Type, c.Width, c.Decimals), c.Text) << c.Text;
    // These separators stay in effect for the rest of this test; SetUp sets English again before
    // the next one.
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    EXPECT_EQ(TDynDBSum::FormatNumber(TSumValue::Decimal(12345000), ftCurrency, 0, 2), "$1.234,50");
    EXPECT_EQ(TDynDBSum::FormatNumber(TSumValue::Float(3.14159), ftFloat, 0, 3), "3,142");

    // The rows before and after the comma set width and decimals of a bound float field.
    TCloneDataSource* s = Open(QStringLiteral("SELECT Weight FROM Products ORDER BY ProductNo"));
    TDynDBSum* o = Field(s, "Weight");
    o->SetDigitsAfter(3);
    o->SetDigitsBefore(5);
    // The width is digits before plus digits after: 5 + 3 = 8.
    EXPECT_EQ(o->FormatWidth, 8);
    EXPECT_EQ(o->DigitsBefore(), 5);
    s->MoveFirst();
    // The expected text is printf's "%8.3f" with the comma set above as the decimal separator.
    EXPECT_EQ(Shown(o), QString::asprintf("%8.3f", s->DataSet->FindField("Weight")->AsFloat()).replace('.', ','));
    EXPECT_EQ(o->HAlign, 2) << "numbers stand right";
}

TEST_F(SumFields, DateLevelsOverTheOrderDates)
{
    TCloneDataSource* s = Open(QStringLiteral("SELECT OrderDate, ShipDate FROM Orders ORDER BY OrderNo"));
    TDynDBSum* ordered = Field(s, "OrderDate");
    TDynDBSum* shipped = Field(s, "ShipDate");
    EXPECT_TRUE(ordered->DateField);
    EXPECT_TRUE(ordered->PropertySet.test(93)) << "the display time row";
    // A date stands at alignment 1, numbers at 2.
    EXPECT_EQ(ordered->HAlign, 1);
    const TFormatSettings& fs = FormatSettings();
    TField* date = s->DataSet->FindField("OrderDate");
    int marchSeen = 0, nullShips = 0;
    for (s->MoveFirst(); !s->DataSet->Eof(); s->MoveNext()) {
        const TDateTime v = date->AsDateTime();
        TDateParts p;
        DecodeDateParts(v, p);
        // One expected text per level from 0 to 5: the full date, the year, the quarter, month
        // name and year, the week, and the day name.
        const QString expected[] = {
            FieldDateToStr(v, ftDateTime),
            QString::number(p.Year),
            QString::number(p.Quarter) + ". Quarter",
            fs.LongMonthNames[p.Month - 1] + u' ' + QString::number(p.Year),
            QString::number(p.Week) + ". Week",
            fs.LongDayNames[p.DayOfWeek - 1],
        };
        for (quint8 level = 0; level < 6; ++level) {
            ordered->SetModeA(level);
            // ASSERT ends the test at the first wrong text, instead of reporting one failure for
            // every following order.
            ASSERT_EQ(Shown(ordered), expected[level]) << "level " << int(level) << " of " << date->AsString().toStdString();
        }
        if (p.Month == 3) {
            ordered->SetModeA(2);
            EXPECT_EQ(Shown(ordered), "1. Quarter");
            ++marchSeen;
        }
        shipped->SetModeA(1);
        // At level 1 a null ship date shows "--" instead of a year.
        if (s->DataSet->FindField("ShipDate")->IsNull()) {
            EXPECT_EQ(Shown(shipped), "--");
            ++nullShips;
        }
    }
    EXPECT_GT(marchSeen, 0);
    // The demo data is expected to have 25 orders without a ship date.
    EXPECT_EQ(nullShips, 25);
    // The value 1e12 at level 1 also gives "--".
    EXPECT_EQ(TDynDBSum::DateText(1e12, 1), "--");
}

// ---- memo and picture fields ----

TEST_F(SumFields, MemoShowsItsTextAndPicturesAreNotBound)
{
    TCloneDataSource* s = Open(QStringLiteral("SELECT ProductNo, Name, Picture, Description FROM Products ORDER BY ProductNo"));
    TDynDBSum* o = Field(s, "Description");
    s->MoveFirst();
    // A memo field shows its text in the rich-text control after a repaint, not in Text().
    o->Repaint();
    ASSERT_NE(o->RichText, nullptr);
    // The control's plain text uses "\n" line ends, so the field's CRLF line ends are converted
    // before comparing.
    EXPECT_EQ(o->RichText->toPlainText(), s->DataSet->FindField("Description")->AsString().replace("\r\n", "\n"));
    EXPECT_TRUE(o->Text().isEmpty());
    s->MoveNext();
    o->Repaint();
    EXPECT_TRUE(o->RichText->toPlainText().contains(s->DataSet->FindField("Name")->AsString()));

    // A picture field leaves the binding as it was.
    o->BindField(s->DataSet->FindField("Picture"));
    EXPECT_EQ(o->FieldName, "Description");
    // A text field frees the rich-text control and shows the text.
    o->BindField(s->DataSet->FindField("Name"));
    EXPECT_EQ(o->RichText, nullptr);
    EXPECT_FALSE(o->NumericBound);
    o->Repaint();
    EXPECT_EQ(o->Text(), s->DataSet->FindField("Name")->AsString());
    // No field: nothing shown.
    o->BindField(nullptr);
    EXPECT_TRUE(o->Text().isEmpty());
    EXPECT_FALSE(o->ShowContent);
}

// ---- functions, names and pages ----

TEST_F(SumFields, FunctionsByPlaceNamesAndPages)
{
    auto* o = new TDynDBSum(nullptr, window.get());
    EXPECT_EQ(o->KindInfo.Code, kcDataSum);
    // Outside a database label or report table, a new field offers these three functions.
    EXPECT_EQ(o->FunctionList(), (QStringList{"None", "Datafield", "Pagecounter"}));
    EXPECT_TRUE(o->PropertySet.test(108) && o->PropertySet.test(105) && o->PropertySet.test(83));
    o->SetFunctionName("Pagecounter");
    EXPECT_EQ(o->Function(), sfPageCounter);
    // Choosing a function by name also changes the object's name to start with that function's
    // name.
    EXPECT_TRUE(o->Name.startsWith("Pagecounter "));
    EXPECT_FALSE(o->PropertySet.test(105) || o->PropertySet.test(83) || o->PropertySet.test(85));
    // "None", unknown names and the barcode function of a plain field change nothing.
    for (const char* name : {"None", "Nonsense", "Barcode"})
        o->SetFunctionName(name);
    EXPECT_EQ(o->Function(), sfPageCounter);
    // SetFunction reports a refused function by returning false.
    EXPECT_FALSE(o->SetFunction(sfBarcode));

    // The page counter shows the form's page from 1, or the page being output.
    EXPECT_EQ(Shown(o), "1");
    // A nonzero output page overrides the form's page; 0 restores the form's page.
    TDynDBSum::SetOutputPage(3);
    EXPECT_EQ(Shown(o), "3");
    TDynDBSum::SetOutputPage(0);

    // Inside a database label and inside a report table other functions are offered.
    DrawRect = TDrawRect{0, 0, 0, 0, 0, 0, 300, 200};
    auto* label = new TDynRichEdit(nullptr, window.get());
    // Giving the parent the database-label kind before the child field is created is what adds
    // Recordcounter to the child's list.
    label->KindInfo = KindByCode(kcDBEtikett);
    auto* inLabel = new TDynDBSum(nullptr, label);
    EXPECT_EQ(inLabel->FunctionList(), (QStringList{"None", "Recordcounter", "Datafield", "Pagecounter"}));
    auto* table = new TDynRichEdit(nullptr, window.get());
    table->KindInfo = KindByCode(kcReport);
    auto* cell = new TDynDBSum(nullptr, table);
    // A field directly inside a report-kind parent is a cell of that table and records the table
    // as its owner.
    EXPECT_TRUE(cell->IsReportCell && cell->InReportTable);
    EXPECT_EQ(cell->OwningTable, table);
    EXPECT_EQ(cell->FunctionList(), (QStringList{"None", "Datafield", "Sum Datatfield", "Rowscounter", "Recordcounter",
                                                 "Groupcounter", "Grouprecordcounter", "Pagecounter"}));
    EXPECT_FALSE(cell->PropertySet.test(3) || cell->PropertySet.test(4) || cell->PropertySet.test(6));
    EXPECT_TRUE(cell->PropertySet.test(19));
    auto* nested = new TDynDBSum(nullptr, cell);
    EXPECT_TRUE(nested->InReportTable);
    // One level deeper the field is still in the report table but no longer a cell.
    EXPECT_FALSE(nested->IsReportCell);
    EXPECT_FALSE(nested->PropertySet.test(85)) << "a field in a cell takes the table's source";
}

// ---- the record ----

TEST_F(SumFields, RecordReadsBackAndAnOlderShorterRecordKeepsTheDefaults)
{
    TCloneDataSource* s = Open(QStringLiteral("SELECT N, W, D, B FROM Big"), QStringLiteral("NUMBERS"));
    s->MoveFirst();
    // A loaded field binds its fields by name from these sources, so s must be listed before Load.
    TObjectList list; // the project's data sources, which a loaded field binds from
    list.AppendUnchecked(s);
    ProjectContext().DataSources = &list;
    // The guard's destructor restores the globals on every exit from the test, including an ASSERT
    // returning early.
    struct Detach {
        TObjectList& List;
        ~Detach()
        {
            SharedStream = nullptr;
            Loading = false;
            ProjectContext().DataSources = nullptr;
            List.UnlinkAll(); // the test owns its sources
        }
    } detach{list};
    TDynDBSum* o = Field(s, "W");
    o->SetFunctionName("Datafield");
    o->SetPercent(50);
    o->SetFormula(sfAddition);
    o->SetDigitsAfter(3);
    o->SetDigitsBefore(4);
    o->BindSecondField(s->DataSet->FindField("D"));
    o->SetModeA(0);

    TMemoryStream stream;
    // Save and Load read and write the shared stream set here.
    SharedStream = &stream;
    const TKindEntry* kind = TKindRegistry::Get().Find(kcDataSum);
    ASSERT_NE(kind, nullptr);
    kind->Save(o);
    const QByteArray record = stream.Data();

    auto* r = new TDynDBSum(nullptr, window.get());
    // r is bound to the same source before loading, so the loaded field names W and D can be found
    // in it.
    r->BindDataSource(s);
    // Each load replaces the stream's content, rewinds to 0 and sets Loading only for the duration
    // of Load.
    auto load = [&](const QByteArray& bytes) {
        stream.Clear();
        stream.WriteBytes(bytes);
        stream.SetPosition(0);
        Loading = true;
        kind->Load(r, {});
        Loading = false;
    };
    load(record);
    // Load must consume the whole record.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(r->Percent, 50.0);
    EXPECT_EQ(r->Formula, sfAddition);
    // The width is 4 digits before plus 3 after.
    EXPECT_EQ(r->FormatWidth, 7);
    EXPECT_EQ(r->Decimals, 3);
    EXPECT_EQ(r->SecondFieldName, "D");
    EXPECT_EQ(r->FunctionName, "Datafield");
    EXPECT_EQ(r->FieldName, "W");
    EXPECT_TRUE(r->NumericBound);
    // W = 5 plus D = 12.345 is 17.345; at 50 percent that is 8.6725, shown as 9.
    EXPECT_EQ(Shown(r).trimmed(), "9"); // [(5 + 12.345) / 2]
    stream.Clear();
    kind->Save(r);
    // Saving the loaded field must reproduce the original bytes exactly.
    EXPECT_EQ(stream.Data(), record);

    // An older record ends after the reserved field: the name and the flag keep their defaults.
    QByteArray shorter = record;
    // The last six bytes are a 4-byte length, the one character "D" and the one-byte flag.
    const int tail = 4 + 1 + 1; // the name "D" with its length, and the flag
    shorter.chop(tail);
    const qint32 end = static_cast<qint32>(shorter.size());
    // Bytes 4 to 7 get the new size in native byte order; Load is expected to stop at that offset.
    shorter.replace(4, 4, QByteArray(reinterpret_cast<const char*>(&end), 4));
    // Trailing bytes after the record must stay unread, as the position check below confirms.
    shorter.append("next");
    auto* old = new TDynDBSum(nullptr, window.get());
    // The load lambda writes into r, so r now points at the new field.
    r = old;
    load(shorter);
    EXPECT_EQ(stream.Position(), end);
    // The missing name keeps its default "nil", while the fields read before it still arrive.
    EXPECT_EQ(old->SecondFieldName, "nil");
    EXPECT_EQ(old->Percent, 50.0);
    EXPECT_EQ(old->FieldName, "W");
}

} // namespace
