/*
 * Turns the column types that SQLite-style declarations and PostgreSQL catalogues report into
 * TFieldType values. It also sorts field types by how their values are held, and converts date
 * values between TDateTime, the ISO forms the engines store, and the user's date and time formats.
 * Both type mappers split a declaration into a base name and its bracketed arguments, then test
 * base names in a fixed order where the first match wins, so the order of the tests is part of the
 * result. The date functions share Digits, ParseTimePart and SplitDateTime, which write and read
 * the same convention for values before the epoch.
 */
#include "platform/db/FieldType.h"
#include "platform/FormatSettings.h"
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {
// Indexed by the numeric value of TFieldType, so this list must keep exactly the order of the
// enum's members; FieldTypeName relies on that.
const char* const kTypeNames[] = {
    "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
    "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
    "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
    "Largeint", "ADT", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant",
    "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd"};

// Exact, case-sensitive comparison; callers upper-case the text first, so every name passed in a
// list must be written in capitals.
bool IsOneOf(const QString& s, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (s == QLatin1String(n))
            return true;
    return false;
}
} // namespace

// Test order decides overlaps: "DATETIME" is caught before "DATE", "BIG INT" before the general
// INT rule, and NCHAR before CHAR. E.g. "UNSIGNED BIG INT" gives ftLargeint, and "NCHAR(10)" gives
// ftWideString with Size 10. "CHARACTER VARYING(20)" misses the exact CHAR list and reaches the
// affinity rules as ftString, Size 20.
TDeclaredType FieldTypeFromDeclared(const QString& declared, bool rowidAlias)
{
    TDeclaredType result;
    const QString decl = declared.simplified().toUpper();
    // Checked before the empty test, so a rowid alias is ftAutoInc even with no declared type.
    if (rowidAlias) {
        result.DataType = ftAutoInc;
        return result;
    }
    if (decl.isEmpty())
        return result;

    // "VARCHAR(30)" -> base "VARCHAR", arguments {30}; "NUMERIC(10, 2)" -> {10, 2}.
    QString base = decl;
    QStringList args;
    const int open = decl.indexOf('(');
    if (open >= 0) {
        base = decl.left(open).trimmed();
        const int close = decl.indexOf(')', open);
        // A missing ')' takes everything after '(' as arguments; an argument that is not a number
        // reads as 0, so "VARCHAR(MAX)" gives Size 0.
        args = decl.mid(open + 1, close < 0 ? -1 : close - open - 1).split(',');
        for (QString& a : args)
            a = a.trimmed();
    }
    const int firstArg = args.isEmpty() ? 0 : args.first().toInt();
    // Lets "TIMESTAMP WITH TIME ZONE" and "TIME WITHOUT TIME ZONE" match on their first word
    // alone.
    const QString firstWord = base.section(' ', 0, 0);
    // Returns a copy of result, so each branch can end with return set(...).
    auto set = [&](TFieldType t, int size = 0) {
        result.DataType = t;
        result.Size = size;
        return result;
    };

    if (base.contains(QLatin1String("BIGINT")) || base.contains(QLatin1String("BIG INT")) ||
        IsOneOf(base, {"INT8", "LARGEINT", "BIGSERIAL", "SERIAL8"}))
        return set(ftLargeint);
    if (IsOneOf(base, {"SMALLINT", "INT2", "TINYINT", "SMALLSERIAL", "SERIAL2"}))
        return set(ftSmallint);
    if (base == QLatin1String("WORD"))
        return set(ftWord);
    if (IsOneOf(base, {"SERIAL", "SERIAL4", "AUTOINC", "AUTOINCREMENT"}))
        return set(ftAutoInc);
    if (IsOneOf(base, {"BOOLEAN", "BOOL", "LOGICAL"}))
        return set(ftBoolean);
    if (base.contains(QLatin1String("DATETIME")) || firstWord == QLatin1String("TIMESTAMP") ||
        firstWord == QLatin1String("TIMESTAMPTZ"))
        return set(ftDateTime);
    if (base == QLatin1String("DATE"))
        return set(ftDate);
    if (firstWord == QLatin1String("TIME") || firstWord == QLatin1String("TIMETZ"))
        return set(ftTime);
    if (base.contains(QLatin1String("MEMO")) || base.contains(QLatin1String("CLOB")))
        return set(ftMemo);
    if (IsOneOf(base, {"IMAGE", "PICTURE", "GRAPHIC", "PHOTO"}))
        return set(ftGraphic);
    if (base == QLatin1String("BYTEA"))
        return set(ftBlob);
    if (IsOneOf(base, {"CURRENCY", "MONEY", "SMALLMONEY"}))
        return set(ftCurrency);
    if (IsOneOf(base, {"NUMERIC", "DECIMAL", "DEC"}))
        return set(ftBCD, args.size() > 1 ? args.at(1).toInt() : 0);
    if (IsOneOf(base, {"UUID", "GUID", "UNIQUEIDENTIFIER"}))
        return set(ftGuid);
    if (base.startsWith(QLatin1String("NATIONAL")) || base.startsWith(QLatin1String("NATIVE")) ||
        IsOneOf(base, {"NCHAR", "NVARCHAR", "NVARCHAR2"}))
        return set(ftWideString, firstArg);
    if (IsOneOf(base, {"CHAR", "CHARACTER", "BPCHAR"}))
        return set(ftFixedChar, firstArg);

    // The engine's affinity rules, in its order.
    if (base.contains(QLatin1String("INT")))
        return set(ftInteger);
    if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT")))
        return set(ftString, firstArg);
    if (base.contains(QLatin1String("BLOB")))
        return set(ftBlob);
    if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA")) ||
        base.contains(QLatin1String("DOUB")))
        return set(ftFloat);
    // Any name that no test matched ends here, e.g. "JSON".
    return set(ftFloat); // numeric affinity
}

// Several oids share one name, e.g. 700 and 701 both give "DOUBLE"; an oid not listed gives an
// empty string.
QString PostgresTypeName(int oid)
{
    switch (oid) {
    case 16: return QStringLiteral("BOOLEAN");
    case 17: return QStringLiteral("BYTEA");
    case 18: case 1042: return QStringLiteral("CHAR");
    case 19: return QStringLiteral("NAME");
    case 25: return QStringLiteral("TEXT");
    case 114: return QStringLiteral("JSON");
    case 142: return QStringLiteral("XML");
    case 3802: return QStringLiteral("JSONB");
    case 20: return QStringLiteral("BIGINT");
    case 21: return QStringLiteral("SMALLINT");
    case 23: return QStringLiteral("INTEGER");
    case 26: return QStringLiteral("OID");
    case 700: case 701: return QStringLiteral("DOUBLE");
    case 790: return QStringLiteral("MONEY");
    case 1043: return QStringLiteral("VARCHAR");
    case 1082: return QStringLiteral("DATE");
    case 1083: case 1266: return QStringLiteral("TIME");
    case 1114: case 1184: return QStringLiteral("TIMESTAMP");
    case 1700: return QStringLiteral("NUMERIC");
    case 2950: return QStringLiteral("UUID");
    default: return {};
    }
}

// Unlike FieldTypeFromDeclared, this matches whole names and has no affinity fallback: whatever no
// test knows becomes ftString.
TDeclaredType PostgresFieldType(const QString& typeName, const QString& domainName)
{
    TDeclaredType result;
    auto set = [&](TFieldType t, int size = 0) {
        result.DataType = t;
        result.Size = size;
        return result;
    };
    // A domain that carries one of the designer's own type names says what its values are.
    const QString domain = domainName.trimmed().toUpper();
    // The domain is checked before the type, so a MEMO domain over varchar still gives ftMemo; an
    // empty or unlisted domain falls through to the type.
    if (IsOneOf(domain, {"MEMO", "CLOB"}))
        return set(ftMemo);
    if (IsOneOf(domain, {"IMAGE", "PICTURE", "GRAPHIC", "PHOTO"}))
        return set(ftGraphic);
    if (IsOneOf(domain, {"CURRENCY", "MONEY"}))
        return set(ftCurrency);

    const QString decl = typeName.simplified().toUpper();
    if (decl.isEmpty())
        return result;
    // Tested before argument parsing, so "integer[]" gives ftString rather than ftInteger.
    if (decl.endsWith(QLatin1String("]")))
        return set(ftString); // an array arrives as its text
    QString base = decl;
    QStringList args;
    const qsizetype open = decl.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = decl.indexOf(u')', open);
        args = decl.mid(open + 1, close < 0 ? -1 : close - open - 1).split(u',');
        for (QString& a : args)
            a = a.trimmed();
        // "timestamp(3) without time zone": the words after the arguments belong to the name.
        base = (decl.left(open) + (close < 0 ? QString() : decl.mid(close + 1))).simplified();
    }
    const int firstArg = args.isEmpty() ? 0 : args.first().toInt();
    const QString firstWord = base.section(u' ', 0, 0);

    if (IsOneOf(base, {"SMALLINT", "INT2", "SMALLSERIAL", "SERIAL2"}))
        return set(ftSmallint);
    if (IsOneOf(base, {"INTEGER", "INT", "INT4", "SERIAL", "SERIAL4"}))
        return set(ftInteger);
    if (IsOneOf(base, {"BIGINT", "INT8", "BIGSERIAL", "SERIAL8", "OID"}))
        return set(ftLargeint);
    if (IsOneOf(base, {"BOOLEAN", "BOOL"}))
        return set(ftBoolean);
    if (IsOneOf(base, {"REAL", "FLOAT4", "DOUBLE PRECISION", "DOUBLE", "FLOAT8", "FLOAT"}))
        return set(ftFloat);
    if (IsOneOf(base, {"NUMERIC", "DECIMAL"}))
        return set(ftBCD, args.size() > 1 ? args.at(1).toInt() : 0);
    if (base == QLatin1String("MONEY"))
        return set(ftCurrency);
    if (IsOneOf(base, {"CHARACTER VARYING", "VARCHAR"}))
        return set(ftString, firstArg);
    if (IsOneOf(base, {"CHARACTER", "CHAR", "BPCHAR"}))
        return set(ftFixedChar, firstArg);
    if (base == QLatin1String("BYTEA"))
        return set(ftBlob);
    if (base == QLatin1String("DATE"))
        return set(ftDate);
    // Matched on the first word, so every with/without time zone spelling gives ftDateTime;
    // TIMESTAMPTZ is one word and needs its own test.
    if (firstWord == QLatin1String("TIMESTAMP") || firstWord == QLatin1String("TIMESTAMPTZ"))
        return set(ftDateTime);
    if (firstWord == QLatin1String("TIME") || firstWord == QLatin1String("TIMETZ"))
        return set(ftTime);
    if (base == QLatin1String("UUID"))
        return set(ftGuid);
    if (IsOneOf(base, {"JSON", "JSONB", "XML"}))
        return set(ftMemo);
    return set(ftString); // text, names, enums, intervals, addresses, ...: their text
}

QString FieldTypeName(TFieldType type)
{
    const int i = static_cast<int>(type);
    // Any value outside the table's range, such as an integer cast to TFieldType, gives "Unknown".
    if (i < 0 || i >= static_cast<int>(std::size(kTypeNames)))
        return QStringLiteral("Unknown");
    return QLatin1String(kTypeNames[i]);
}

// Booleans and all integer widths share Integer; dates and times share Float with the money and
// decimal types. Everything not listed is Text, including ftUnknown, memos, GUIDs and wide
// strings.
TValueKind ValueKindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftAutoInc: case ftLargeint:
        return TValueKind::Integer;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return TValueKind::Float;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
        return TValueKind::Blob;
    default:
        return TValueKind::Text;
    }
}

bool IsDateType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// ftBoolean is held as an integer by ValueKindOf but is not counted as numeric here.
bool IsNumericType(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

bool IsTextType(TFieldType type)
{
    // So ftUnknown and every type that ValueKindOf does not list count as text.
    return ValueKindOf(type) == TValueKind::Text;
}

// Not the same as ValueKindOf() == Blob: the memo types ftMemo, ftFmtMemo and ftOraClob are blobs
// here but are held as Text, while ftBytes and ftVarBytes are held as Blob but are not listed
// here.
bool IsBlobType(TFieldType type)
{
    switch (type) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
        return true;
    default:
        return false;
    }
}


namespace {
// Reads count decimal digits from pos with no bounds check, so callers must make sure they exist.
// ok only ever turns false, so several calls can share one flag and be checked once; after a
// failure the result is 0.
int Digits(QStringView s, qsizetype pos, int count, bool& ok)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s.at(pos + i).unicode();
        if (c < '0' || c > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

// "HH:MM[:SS[.fff]]" from pos to the end; milliseconds since midnight.
bool ParseTimePart(QStringView s, qsizetype pos, double& ms)
{
    const qsizetype n = s.size() - pos;
    // At least "HH:MM" must remain; the colon is checked here and the digits by Digits.
    if (n < 5 || s.at(pos + 2) != u':')
        return false;
    bool ok = true;
    const int h = Digits(s, pos, 2, ok);
    const int m = Digits(s, pos + 3, 2, ok);
    int sec = 0;
    double frac = 0;
    qsizetype p = pos + 5;
    if (ok && p < s.size()) {
        // Anything after the minutes must be ":SS", and anything after the seconds must be '.'
        // followed only by digits, so trailing text such as a zone offset makes the parse fail.
        if (s.at(p) != u':' || p + 3 > s.size())
            return false;
        sec = Digits(s, p + 1, 2, ok);
        p += 3;
        if (ok && p < s.size()) {
            if (s.at(p) != u'.')
                return false;
            double scale = 0.1;
            // Any number of fraction digits is accepted: ".5" adds 0.5 s and ".125" adds 0.125 s.
            for (++p; p < s.size(); ++p, scale /= 10) {
                const char16_t c = s.at(p).unicode();
                if (c < '0' || c > '9')
                    return false;
                frac += (c - '0') * scale;
            }
        }
    }
    // Hours 0-23, minutes and seconds 0-59; the fraction only has to stay below one second.
    if (!ok || h > 23 || m > 59 || sec > 59)
        return false;
    // E.g. "13:30:15.5" gives ((13*60+30)*60+15.5)*1000 = 48615500 ms.
    ms = ((h * 60.0 + m) * 60.0 + sec + frac) * 1000.0;
    return true;
}
} // namespace

bool ParseIsoDateTime(QStringView s, TFieldType type, TDateTime& value)
{
    // A time value is a fraction of a day with no date part; every other type needs the date and
    // accepts an optional time.
    if (type == ftTime) {
        double ms = 0;
        if (!ParseTimePart(s, 0, ms))
            return false;
        // E.g. 06:00 gives 21600000 / 86400000 = 0.25.
        value = ms / 86400000.0;
        return true;
    }
    if (s.size() < 10 || s.at(4) != u'-' || s.at(7) != u'-')
        return false;
    bool ok = true;
    const int y = Digits(s, 0, 4, ok);
    const int mo = Digits(s, 5, 2, ok);
    const int d = Digits(s, 8, 2, ok);
    // Year 0 is rejected; the day is checked against its month below, with February getting 29
    // days in leap years.
    if (!ok || y == 0 || mo < 1 || mo > 12 || d < 1)
        return false;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kMonthDays[mo - 1] + (mo == 2 && leap))
        return false;
    double ms = 0;
    // Characters after the date are accepted only as ' ' or 'T' followed by a complete time.
    if (s.size() > 10) {
        const QChar sep = s.at(10);
        if ((sep != u' ' && sep != u'T') || !ParseTimePart(s, 11, ms))
            return false;
    }
    // Days since 1 March of year 0, then moved to the epoch of TDateTime (30 December 1899).
    const int yy = y - (mo <= 2);
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The epoch itself traced: yy 1899, era 4, yoe 299, doy 304, doe 109511, and 584388 + 109511 -
    // 719468 + 25569 = 0.
    const double days = static_cast<double>(era * 146097LL + doe - 719468 + 25569);
    // Before the epoch the time of day is subtracted, so the magnitude of the fraction is always
    // the time of day: the day before the epoch at 06:00 gives -1 - 0.25 = -1.25.
    value = days >= 0 ? days + ms / 86400000.0 : days - ms / 86400000.0;
    return true;
}

// Date and time of day of a value, without the time-zone work of a QDateTime.
namespace {
// Splits at the whole day truncated toward zero and takes the magnitude of the fraction as the
// time, matching how ParseIsoDateTime builds negative values: -1.25 gives the day before the epoch
// at 06:00.
void SplitDateTime(TDateTime value, QDate& date, QTime& time)
{
    const double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * 86400000.0);
    date = DateTimeEpoch().addDays(static_cast<qint64>(whole));
    // Rounding can yield a full day, e.g. from a fraction of 0.9999999999; that rolls over to
    // 00:00 of the next date.
    if (ms >= 86400000) {
        ms -= 86400000;
        date = date.addDays(1);
    }
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}
} // namespace

QString IsoDateTimeText(TDateTime value, TFieldType type)
{
    QDate date;
    QTime tm;
    SplitDateTime(value, date, tm);
    if (type == ftDate)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    // Milliseconds are written only when non-zero, so a whole-second time keeps the shorter form.
    const QString time = tm.toString(tm.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    if (type == ftTime)
        return time;
    // Every type other than ftDate and ftTime, ftTimeStamp included, gets both parts.
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time;
}

bool TryStrToFieldDate(const QString& text, TFieldType type, TDateTime& value)
{
    // simplified() trims the text and collapses inner runs of spaces, so " 9:05 " reaches the
    // parsers as "9:05".
    const QString t = text.simplified();
    if (t.isEmpty())
        return false;
    // The stored forms are tried first; the user's formats are consulted only when those fail.
    if (ParseIsoDateTime(t, type, value))
        return true;
    const TFormatSettings& fs = FormatSettings();
    if (type == ftTime) {
        // Tried in this order: the long time format, then h:mm:ss and h:mm, which accept a
        // one-digit hour.
        for (const QString& f : {fs.LongTimeFormat, QStringLiteral("h:mm:ss"), QStringLiteral("h:mm")}) {
            const QTime tm = QTime::fromString(t, f);
            if (tm.isValid()) {
                value = tm.msecsSinceStartOfDay() / 86400000.0;
                return true;
            }
        }
        return false;
    }
    // The short date format as written, and leniently with one-digit days and months.
    QString lenient = fs.ShortDateFormat;
    // E.g. "dd.MM.yyyy" becomes "d.M.yyyy", which accepts both one- and two-digit days and months.
    lenient.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
    // For each date format, the date alone is tried before the date joined by one space to each of
    // the time formats.
    for (const QString& df : {fs.ShortDateFormat, lenient}) {
        const QDate d = QDate::fromString(t, df);
        if (d.isValid()) {
            value = DateToDateTime(d);
            return true;
        }
        for (const QString& tf : {fs.LongTimeFormat, QStringLiteral("h:mm:ss"), QStringLiteral("h:mm")}) {
            const QDateTime dt = QDateTime::fromString(t, df + u' ' + tf);
            if (dt.isValid()) {
                value = QDateTimeToDateTime(dt);
                return true;
            }
        }
    }
    return false;
}

QString FieldDateToStr(TDateTime value, TFieldType type)
{
    const TFormatSettings& fs = FormatSettings();
    QDate date;
    QTime time;
    SplitDateTime(value, date, time);
    if (type == ftTime)
        return time.toString(fs.LongTimeFormat);
    QString s = date.toString(fs.ShortDateFormat);
    // A date-time at exactly midnight shows its date alone.
    if (type != ftDate && time.msecsSinceStartOfDay() != 0)
        s += u' ' + time.toString(fs.LongTimeFormat);
    return s;
}

bool TryStrToNumber(const QString& text, double& value)
{
    // TryStrToFloat is tried first; the C locale then accepts a point as the decimal separator,
    // and infinite or NaN results are rejected.
    if (TryStrToFloat(text, value))
        return true;
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}
