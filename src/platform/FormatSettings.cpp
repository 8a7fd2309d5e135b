/*
 * Builds number, date and currency formatting settings from a Qt locale. One process-wide copy is
 * taken from the system locale on first use. That copy is used to parse and print floating-point
 * numbers and currency amounts, converting between the configured decimal separator and the C
 * locale's point.
 */
#include "platform/FormatSettings.h"
#include <QLocale>
#include <cmath>

namespace {
QStringList MonthNames(const QLocale& loc, QLocale::FormatType type)
{
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << loc.monthName(m, type);
    return names;
}

QStringList DayNames(const QLocale& loc)
{
    QStringList names;
    // Sunday comes first, then Monday to Saturday, because Qt numbers the days from Monday 1 to
    // Sunday 7.
    names << loc.dayName(7, QLocale::LongFormat);
    for (int d = 1; d <= 6; ++d)
        names << loc.dayName(d, QLocale::LongFormat);
    return names;
}

TFormatSettings FromLocale(const QLocale& loc)
{
    TFormatSettings s;
    s.DecimalSeparator = loc.decimalPoint().isEmpty() ? QChar('.') : loc.decimalPoint().at(0);
    s.ThousandSeparator = loc.groupSeparator().isEmpty() ? QChar(',') : loc.groupSeparator().at(0);
    // A two-digit year is widened: "dd/MM/yy" becomes "dd/MM/yyyy".
    s.ShortDateFormat = loc.dateFormat(QLocale::ShortFormat);
    // Reports show four-digit years.
    if (!s.ShortDateFormat.contains(QStringLiteral("yyyy")))
        s.ShortDateFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    for (QChar c : s.ShortDateFormat) {
        // The first non-letter is taken as the date separator, "/" in that example; a format with
        // none keeps the default.
        if (!c.isLetter()) {
            s.DateSeparator = c;
            break;
        }
    }
    s.LongTimeFormat = loc.timeFormat(QLocale::LongFormat);
    s.LongMonthNames = MonthNames(loc, QLocale::LongFormat);
    s.ShortMonthNames = MonthNames(loc, QLocale::ShortFormat);
    s.LongDayNames = DayNames(loc);
    s.CurrencyString = loc.currencySymbol(QLocale::CurrencySymbol);
    // Where the locale puts the symbol, and whether a blank separates it from the number.
    const QString sample = loc.toCurrencyString(1.0, s.CurrencyString);
    const bool before = !s.CurrencyString.isEmpty() && sample.startsWith(s.CurrencyString);
    const bool blank = sample.contains(QChar(' ')) || sample.contains(QChar(0xA0)) || sample.contains(QChar(0x202F));
    s.CurrencyFormat = before ? (blank ? 2 : 0) : (blank ? 3 : 1);
    s.NegCurrFormat = before ? (blank ? 9 : 1) : (blank ? 8 : 5);
    return s;
}
} // namespace

TFormatSettings TFormatSettings::FromSystem()
{
    return FromLocale(QLocale::system());
}

TFormatSettings TFormatSettings::English()
{
    // The UK locale still supplies the month and day names; every separator and format is then
    // fixed.
    TFormatSettings s = FromLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    s.DateSeparator = '.';
    s.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    s.LongTimeFormat = QStringLiteral("hh:mm:ss");
    s.CurrencyString = QStringLiteral("$");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 1;
    return s;
}

TFormatSettings& FormatSettings()
{
    // Initialised once, on the first call; callers get a reference through which the shared
    // settings can be changed.
    static TFormatSettings settings = TFormatSettings::FromSystem();
    return settings;
}

bool TryStrToFloat(const QString& text, double& value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar sep = FormatSettings().DecimalSeparator;
    // With a comma separator, "1,5" parses as 1.5, while "1.5" is rejected rather than misread.
    if (sep != '.') {
        if (t.contains('.'))
            return false;
        t.replace(sep, '.');
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Infinities and NaN are rejected, and value is left untouched on any failure.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString CurrencyText(const QString& amount, bool negative)
{
    // '$' stands for the symbol and '1' for the amount.
    static const char* const Positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char* const Negative[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                                           "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const TFormatSettings& fs = FormatSettings();
    // The modulo keeps out-of-range settings inside the tables. NegCurrFormat 1 with "$" and
    // "12.00" yields "-$12.00".
    const char* pattern = negative ? Negative[fs.NegCurrFormat % 16] : Positive[fs.CurrencyFormat % 4];
    QString out;
    for (const char* c = pattern; *c; ++c) {
        if (*c == '$')
            out += fs.CurrencyString;
        else if (*c == '1')
            out += amount;
        else
            out += QLatin1Char(*c);
    }
    return out;
}

QString FloatToStr(double value)
{
    // Prints the shortest form with up to 15 significant digits: 0.1 prints "0.1" and 1e20 prints
    // "1e+20".
    QString s = QString::number(value, 'g', 15);
    if (FormatSettings().DecimalSeparator != '.')
        s.replace('.', FormatSettings().DecimalSeparator);
    return s;
}
