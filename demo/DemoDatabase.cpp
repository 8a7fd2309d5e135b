/*
 * Builds a demo sales database of countries, customers, products, orders and order lines, drawing
 * every value from a fixed-seed generator so each run produces the same rows. CreateDemoDatabase
 * replaces an SQLite file, opens it on its own named connection and passes it to FillDemoTables,
 * which runs Fill inside one transaction and then commits or rolls back. Fill creates the schema,
 * rewriting it for PostgreSQL where needed, and inserts rows in dependency order: countries before
 * customers, products before order lines. Exec and Run copy the driver's error text into the
 * caller's optional error string.
 */
#include "demo/DemoDatabase.h"
#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <cstdint>

namespace {
// A small generator of our own, so that the data never depends on the standard library's
// distributions.
class Random {
public:
    // The seed must be nonzero, because an xorshift state of zero only ever produces zero.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // This is a 64-bit xorshift step with shifts 13, 7 and 17; the result is bits 11 to 42 of the
    // new state.
    std::uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 11);
    }
    // Returns a value in [0, n); n must be positive, since zero would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    // Both bounds are inclusive: Between(1, 6) is 1 + Below(6), which gives 1 to 6.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    // N is deduced from the array reference, so the braced list at the discount line also works
    // and picks one of its three values.
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

private:
    std::uint64_t state_;
};

struct Country {
    const char* Code;
    const char* Name;
    const char* Continent;
    const char* Currency;
    // There are exactly four cities per country, which matches the Below(4) used for a customer's
    // city.
    const char* Cities[4];
};

const Country kCountries[] = {
    {"DE", "Germany", "Europe", "EUR", {"Berlin", "Hamburg", "Munich", "Cologne"}},
    {"AT", "Austria", "Europe", "EUR", {"Vienna", "Graz", "Linz", "Salzburg"}},
    {"CH", "Switzerland", "Europe", "CHF", {"Zurich", "Geneva", "Basel", "Bern"}},
    {"FR", "France", "Europe", "EUR", {"Paris", "Lyon", "Marseille", "Toulouse"}},
    {"IT", "Italy", "Europe", "EUR", {"Rome", "Milan", "Naples", "Turin"}},
    {"ES", "Spain", "Europe", "EUR", {"Madrid", "Barcelona", "Valencia", "Seville"}},
    {"NL", "Netherlands", "Europe", "EUR", {"Amsterdam", "Rotterdam", "Utrecht", "Eindhoven"}},
    {"GB", "United Kingdom", "Europe", "GBP", {"London", "Manchester", "Leeds", "Glasgow"}},
    {"SE", "Sweden", "Europe", "SEK", {"Stockholm", "Gothenburg", "Malmo", "Uppsala"}},
    {"PL", "Poland", "Europe", "PLN", {"Warsaw", "Krakow", "Gdansk", "Wroclaw"}},
    {"US", "United States", "North America", "USD", {"New York", "Chicago", "Seattle", "Boston"}},
    {"CA", "Canada", "North America", "CAD", {"Toronto", "Montreal", "Vancouver", "Ottawa"}},
    {"BR", "Brazil", "South America", "BRL", {"Sao Paulo", "Rio de Janeiro", "Curitiba", "Recife"}},
    {"JP", "Japan", "Asia", "JPY", {"Tokyo", "Osaka", "Nagoya", "Sapporo"}},
    {"AU", "Australia", "Oceania", "AUD", {"Sydney", "Melbourne", "Perth", "Brisbane"}},
};

// Company names are built as prefix, core and form, for example "Harbor Tools GmbH"; contact names
// are first name plus last name.
const char* const kNamePrefix[] = {"Alpine", "Blue", "Central", "Delta", "Eastern", "First", "Golden", "Harbor",
                                   "Iron", "Jade", "Keystone", "Lakeside", "Metro", "Northern", "Oak", "Pioneer",
                                   "Quality", "River", "Summit", "Tower", "United", "Valley", "Western", "Zenith"};
const char* const kNameCore[] = {"Trading", "Supplies", "Foods", "Tools", "Office", "Garden", "Electric",
                                 "Books", "Sports", "Textiles", "Motors", "Crafts", "Optics", "Systems"};
const char* const kNameForm[] = {"Ltd", "Inc", "GmbH", "& Co", "Group", "Partners", "AG", "SA"};
const char* const kFirstNames[] = {"Anna", "Ben", "Clara", "David", "Eva", "Felix", "Grace", "Hugo", "Ines",
                                   "Jonas", "Karin", "Leo", "Maria", "Nils", "Olga", "Paul", "Rita", "Sven",
                                   "Tina", "Uwe", "Vera", "Walter", "Yara", "Zoe"};
const char* const kLastNames[] = {"Adams", "Becker", "Costa", "Dubois", "Eriksson", "Fischer", "Garcia",
                                  "Hoffmann", "Ito", "Jansen", "Kowalski", "Larsen", "Martin", "Novak",
                                  "O'Brien", "Peters", "Rossi", "Schmidt", "Tanaka", "Weber"};
const char* const kStreets[] = {"Main Street", "Station Road", "Market Square", "Park Lane", "Church Street",
                                "Mill Road", "High Street", "Harbour Way", "Lindenallee", "Rue de la Paix"};

struct ProductKind {
    const char* Category;
    const char* Names[5];
    // A product's price is drawn between MinPrice and MaxPrice. Eight kinds with five names each
    // give products 1 to 40 in table order.
    double MinPrice, MaxPrice;
};
const ProductKind kProducts[] = {
    {"Office", {"Stapler", "Desk Lamp", "Paper Tray", "Binder Set", "Whiteboard"}, 4, 120},
    {"Tools", {"Hammer", "Screwdriver Set", "Cordless Drill", "Spirit Level", "Tape Measure"}, 6, 180},
    {"Garden", {"Garden Hose", "Pruning Shears", "Watering Can", "Flower Pots", "Rake"}, 5, 90},
    {"Kitchen", {"Chef's Knife", "Cutting Board", "Espresso Cup", "Teapot", "Salad Bowl"}, 3, 150},
    {"Electronics", {"USB Cable", "Headphones", "Power Bank", "Webcam", "Keyboard"}, 8, 220},
    {"Sports", {"Football", "Yoga Mat", "Water Bottle", "Tennis Racket", "Running Cap"}, 7, 160},
    {"Books", {"Atlas of the World", "Cook Book", "Garden Guide", "City Travel Guide", "Dictionary"}, 9, 60},
    {"Toys", {"Building Blocks", "Puzzle 1000", "Kite", "Board Game", "Toy Train"}, 6, 80},
};

// A 48 x 48 picture: a coloured background and a simple shape in the product's colours.
QByteArray ProductPicture(int index, Random& rnd)
{
    QImage img(48, 48, QImage::Format_RGB32);
    // Hue steps 47 degrees per product, for example index 3 gives 141; the foreground uses the
    // opposite hue.
    const int hue = (index * 47) % 360;
    const QColor back = QColor::fromHsv(hue, 60, 240);
    const QColor fore = QColor::fromHsv((hue + 180) % 360, 200, 170);
    // Shapes cycle through circle, square and triangle as the index advances.
    const int shape = index % 3;
    // This draws from the shared generator, so changing how many pictures are made shifts every
    // value drawn after it.
    const int r = rnd.Between(12, 18);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Offsets are measured from the centre at (24, 24).
            const int dx = x - 24, dy = y - 24;
            bool inside = false;
            // In the triangle, the half-width grows from 0 at the top to r at the bottom: with r =
            // 12, dy = -12 allows only dx = 0, and dy = 12 allows |dx| up to 12.
            if (shape == 0)
                inside = dx * dx + dy * dy <= r * r;
            else if (shape == 1)
                inside = std::abs(dx) <= r && std::abs(dy) <= r;
            else
                inside = dy >= -r && dy <= r && std::abs(dx) <= (dy + r) / 2;
            // A one-pixel grey frame is painted over both the shape and the background.
            const bool border = x == 0 || y == 0 || x == img.width() - 1 || y == img.height() - 1;
            line[x] = border ? qRgb(90, 90, 90) : (inside ? fore.rgb() : back.rgb());
        }
    }
    // The image is encoded as PNG into memory, and those bytes are bound to the Picture column.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

bool Exec(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// Executes the prepared statement with the positional values bound since the last execution.
bool Run(QSqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// The types the tables declare that PostgreSQL does not know by these names: domains over its
// own types, so that the fields read back with the same types as from SQLite.
bool CreatePostgresDomains(QSqlQuery& q, QString* error)
{
    // On PostgreSQL, the CURRENCY, IMAGE and MEMO types used in the schema are created as domains
    // over these base types.
    const char* const domains[][2] = {{"currency", "NUMERIC(19,4)"}, {"image", "BYTEA"}, {"memo", "TEXT"}};
    for (const auto& [name, base] : domains) {
        // to_regtype yields null for an unknown type name, so a domain that already exists is left
        // alone rather than created twice.
        if (!Exec(q, QStringLiteral("SELECT to_regtype('%1') IS NOT NULL").arg(QLatin1String(name)), error))
            return false;
        const bool exists = q.next() && q.value(0).toBool();
        // Releases the result set before q is reused for the next statement.
        q.finish();
        if (!exists && !Exec(q, QStringLiteral("CREATE DOMAIN %1 AS %2").arg(QLatin1String(name), QLatin1String(base)), error))
            return false;
    }
    return true;
}

bool Fill(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    if (postgres && !CreatePostgresDomains(q, error))
        return false;
    // PostgreSQL orders without regard to case by ICU's root collation, when it has one.
    QString noCase = QStringLiteral("COLLATE NOCASE");
    // If no ICU root collation exists, noCase stays empty and the index uses the default ordering.
    if (postgres) {
        noCase.clear();
        if (q.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu'")) && q.next())
            noCase = QStringLiteral("COLLATE \"und-x-icu\"");
        q.finish();
    }
    // Tables are listed so each one is created after the tables its REFERENCES point to.
    const char* const schema[] = {
        "CREATE TABLE Countries (Code CHAR(2) PRIMARY KEY, Name VARCHAR(40) NOT NULL, "
        "Continent VARCHAR(20), Currency CHAR(3))",
        "CREATE TABLE Customers (CustNo INTEGER PRIMARY KEY, Company VARCHAR(50) NOT NULL, "
        "Contact VARCHAR(40), Street VARCHAR(50), Zip VARCHAR(10), City VARCHAR(30), "
        "Country CHAR(2) REFERENCES Countries(Code), Phone VARCHAR(20), CreditLimit CURRENCY, "
        "CustomerSince DATE, Active BOOLEAN)",
        "CREATE TABLE Products (ProductNo INTEGER PRIMARY KEY, Name VARCHAR(40) NOT NULL, "
        "Category VARCHAR(20), Price CURRENCY, Weight FLOAT, InStock INTEGER, Picture IMAGE, Description MEMO)",
        "CREATE TABLE Orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER REFERENCES Customers(CustNo), "
        "OrderDate DATETIME, ShipDate DATE, Paid BOOLEAN, Remark VARCHAR(60))",
        "CREATE TABLE OrderLines (OrderNo INTEGER REFERENCES Orders(OrderNo), LineNo SMALLINT, "
        "ProductNo INTEGER REFERENCES Products(ProductNo), Quantity INTEGER, Price CURRENCY, "
        "Discount NUMERIC(5,2), PRIMARY KEY (OrderNo, LineNo))",
        "CREATE INDEX CustCity ON Customers (City)",
        "CREATE INDEX CustCompany ON Customers (Company COLLATE NOCASE)",
        "CREATE INDEX OrderCustomer ON Orders (CustNo)",
        "CREATE INDEX OrderDate ON Orders (OrderDate)",
        "CREATE INDEX LineProduct ON OrderLines (ProductNo)",
    };
    for (const char* sql : schema) {
        QString statement = QString::fromLatin1(sql);
        statement.replace(QLatin1String("COLLATE NOCASE"), noCase);
        // The server numbers new rows of these keys as SQLite numbers its row ids.
        if (postgres)
            statement.replace(QLatin1String("DATETIME"), QLatin1String("TIMESTAMP"))
                .replace(QLatin1String("INTEGER PRIMARY KEY"), QLatin1String("SERIAL PRIMARY KEY"));
        if (!Exec(q, statement, error))
            return false;
    }

    // Every later value depends on this seed and on the exact order of the draws, so reordering
    // any draw changes the data.
    Random rnd(20240607);

    q.prepare(QStringLiteral("INSERT INTO Countries VALUES (?, ?, ?, ?)"));
    for (const Country& c : kCountries) {
        q.addBindValue(QLatin1String(c.Code));
        q.addBindValue(QLatin1String(c.Name));
        q.addBindValue(QLatin1String(c.Continent));
        q.addBindValue(QLatin1String(c.Currency));
        if (!Run(q, error))
            return false;
    }

    // Customer numbers are given explicitly as 1 to 240, and orders later pick customers from that
    // range.
    const int customerCount = 240;
    q.prepare(QStringLiteral("INSERT INTO Customers VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= customerCount; ++i) {
        const Country& c = rnd.Pick(kCountries);
        const QString company = QStringLiteral("%1 %2 %3").arg(QLatin1String(rnd.Pick(kNamePrefix)),
                                                             QLatin1String(rnd.Pick(kNameCore)),
                                                             QLatin1String(rnd.Pick(kNameForm)));
        q.addBindValue(i);
        q.addBindValue(company);
        q.addBindValue(QStringLiteral("%1 %2").arg(QLatin1String(rnd.Pick(kFirstNames)), QLatin1String(rnd.Pick(kLastNames))));
        q.addBindValue(QStringLiteral("%1 %2").arg(QLatin1String(rnd.Pick(kStreets))).arg(rnd.Between(1, 180)));
        q.addBindValue(QString::number(rnd.Between(10000, 99999)));
        q.addBindValue(QLatin1String(c.Cities[rnd.Below(4)]));
        q.addBindValue(QLatin1String(c.Code));
        // Every 17th customer (17, 34, and so on) gets a null phone. That branch skips the two
        // draws a phone number would consume.
        q.addBindValue(i % 17 == 0 ? QVariant(QMetaType(QMetaType::QString))
                                   : QVariant(QStringLiteral("+%1 %2").arg(rnd.Between(1, 99)).arg(rnd.Between(1000000, 9999999))));
        // The credit limit runs from 500 to 20000 in steps of 100.
        q.addBindValue(rnd.Between(5, 200) * 100.0);
        // The customer-since date falls between 2010-01-01 and 3299 days later, stored as ISO
        // text.
        q.addBindValue(QDate(2010, 1, 1).addDays(rnd.Below(3300)).toString(Qt::ISODate));
        // About eight customers in ten are active.
        q.addBindValue(rnd.Below(10) < 8);
        if (!Run(q, error))
            return false;
    }

    // prices[productNo - 1] holds each product's price, so order lines can reuse it.
    std::vector<double> prices;
    q.prepare(QStringLiteral("INSERT INTO Products VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    int productNo = 0;
    for (const ProductKind& kind : kProducts) {
        for (const char* name : kind.Names) {
            ++productNo;
            // The price is MinPrice plus a thousandth-step share of the range, rounded to cents:
            // Office with a draw of 500 gives 4 + 116 * 0.5 = 62.00.
            const double price = std::round((kind.MinPrice + (kind.MaxPrice - kind.MinPrice) * rnd.Below(1000) / 1000.0) * 100) / 100;
            prices.push_back(price);
            q.addBindValue(productNo);
            q.addBindValue(QLatin1String(name));
            q.addBindValue(QLatin1String(kind.Category));
            q.addBindValue(price);
            // Weight ranges from 0.50 to 50.00.
            q.addBindValue(rnd.Between(50, 5000) / 100.0);
            q.addBindValue(rnd.Between(0, 400));
            q.addBindValue(ProductPicture(productNo, rnd));
            // Descriptions use CRLF line breaks, and the article number is padded to five digits,
            // so product 7 becomes 00007.
            q.addBindValue(QStringLiteral("%1 from our %2 range.\r\nSturdy, tested and delivered within %3 days.\r\n"
                                          "Article %4.")
                               .arg(QLatin1String(name), QString::fromLatin1(kind.Category).toLower())
                               .arg(rnd.Between(2, 14))
                               .arg(productNo, 5, 10, QLatin1Char('0')));
            if (!Run(q, error))
                return false;
        }
    }

    // Orders spread over 2019 to 2024, each with one to six lines.
    const QDateTime start(QDate(2019, 1, 1), QTime(8, 0));
    // This is the number of days from the first to the last date; Below(days + 1) lets an order
    // fall on the last day too.
    const int days = static_cast<int>(QDate(2019, 1, 1).daysTo(QDate(2024, 12, 31)));
    const int orderCount = 1500;
    // A second query holds the line insert, so q keeps its prepared order insert while the two
    // alternate.
    QSqlQuery lines(db);
    lines.prepare(QStringLiteral("INSERT INTO OrderLines VALUES (?, ?, ?, ?, ?, ?)"));
    q.prepare(QStringLiteral("INSERT INTO Orders VALUES (?, ?, ?, ?, ?, ?)"));
    std::vector<int> dayOfOrder;
    for (int i = 0; i < orderCount; ++i)
        dayOfOrder.push_back(rnd.Below(days + 1));
    // Sorting the days makes order numbers rise with the order date.
    std::sort(dayOfOrder.begin(), dayOfOrder.end());
    // Three of the seven entries are empty, and an empty entry becomes a null remark.
    const char* const remarks[] = {"", "", "", "Urgent", "Call before delivery", "Gift wrap", "Partial delivery ok"};
    for (int i = 0; i < orderCount; ++i) {
        const int orderNo = 1001 + i;
        // Times start at 08:00, plus up to ten hours in seconds and up to 59 more minutes.
        const QDateTime when = start.addDays(dayOfOrder[i]).addSecs(rnd.Below(10 * 3600) + 60 * rnd.Below(60));
        const QDate shipped = when.date().addDays(rnd.Between(1, 12));
        q.addBindValue(orderNo);
        q.addBindValue(rnd.Between(1, customerCount));
        q.addBindValue(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        // The last 25 orders have not shipped, so their ShipDate is null.
        q.addBindValue(i >= orderCount - 25 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(shipped.toString(Qt::ISODate)));
        // All but the last 60 orders are paid. The last 60 are paid half the time, and only those
        // draw a random number here.
        q.addBindValue(i < orderCount - 60 || rnd.Below(2) != 0);
        const char* remark = rnd.Pick(remarks);
        q.addBindValue(*remark ? QVariant(QLatin1String(remark)) : QVariant(QMetaType(QMetaType::QString)));
        if (!Run(q, error))
            return false;
        // Lines are numbered from 1 within each order, which matches the (OrderNo, LineNo) key.
        const int lineCount = rnd.Between(1, 6);
        for (int l = 1; l <= lineCount; ++l) {
            const int product = rnd.Between(1, productNo);
            lines.addBindValue(orderNo);
            lines.addBindValue(l);
            lines.addBindValue(product);
            lines.addBindValue(rnd.Between(1, 25));
            lines.addBindValue(prices[product - 1]);
            // One line in four gets a 5, 10 or 15 percent discount; Pick is only evaluated when a
            // discount is chosen.
            lines.addBindValue(rnd.Below(4) == 0 ? rnd.Pick({0.05, 0.1, 0.15}) : 0.0);
            if (!Run(lines, error))
                return false;
        }
    }
    // Each sequence is set to its table's largest key, so the next insert that relies on the
    // default continues after the explicit numbers.
    if (postgres)
        for (const char* key : {"Customers.CustNo", "Products.ProductNo", "Orders.OrderNo"}) {
            // Splits "Table.Column". Both parts are lowercased because PostgreSQL folds unquoted
            // identifiers to lower case.
            const QString table = QString::fromLatin1(key).section(u'.', 0, 0), column = QString::fromLatin1(key).section(u'.', 1);
            if (!Exec(q, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT max(%2) FROM %1))")
                             .arg(table.toLower(), column.toLower()), error))
                return false;
        }
    return true;
}
} // namespace

// All tables are filled in one transaction, so they are filled completely or not at all.
bool FillDemoTables(QSqlDatabase& db, QString* error)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    bool ok = Fill(db, error);
    // On failure, the transaction is rolled back and the result stays false.
    ok = ok ? db.commit() : (db.rollback(), false);
    // An error already set by Fill is kept; otherwise, for example when the commit fails, the
    // database's error is used.
    if (!ok && error && error->isEmpty())
        *error = db.lastError().text();
    return ok;
}

// Any existing file is deleted first. If it cannot be deleted, the function fails before anything
// is opened.
bool CreateDemoDatabase(const QString& path, QString* error)
{
    if (QFile::exists(path) && !QFile::remove(path)) {
        if (error)
            *error = QStringLiteral("The file '%1' cannot be replaced").arg(path);
        return false;
    }
    // A named connection keeps this work apart from the application's default connection.
    const QString conn = QStringLiteral("kivo.demo.create");
    bool ok = false;
    {
        // The handle lives only inside this block, so it is gone before removeDatabase is called
        // for its connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = FillDemoTables(db, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    // On failure, the partly written file is deleted.
    if (!ok)
        QFile::remove(path);
    return ok;
}
