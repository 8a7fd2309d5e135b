#pragma once
// Locale settings used for number and date texts. Taken from the system locale at start;
// tests pin them to fixed values.
#include <QChar>
#include <QString>
#include <QStringList>

struct TFormatSettings {
    QChar DecimalSeparator = '.';
    QChar ThousandSeparator = ',';
    QChar DateSeparator = '.';
    QString ShortDateFormat = QStringLiteral("dd.MM.yyyy"); // Qt date format pattern
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QStringList LongMonthNames;
    QStringList ShortMonthNames;
    QStringList LongDayNames; // Sunday first
    // Money texts: the symbol, where it stands for positive amounts (0 "$1", 1 "1$", 2 "$ 1",
    // 3 "1 $") and for negative ones (the sixteen classic patterns, 0 "($1)" to 15 "(1 $)").
    QString CurrencyString = QStringLiteral("$");
    quint8 CurrencyFormat = 0;
    quint8 NegCurrFormat = 1;

    static TFormatSettings FromSystem();
    static TFormatSettings English(); // fixed settings: '.', "dd.MM.yyyy", English names
};

// The process-wide settings.
TFormatSettings& FormatSettings();

// Text to number with the current decimal separator only (blanks around are allowed,
// an exponent too). Returns false and leaves value alone when the text is no number.
bool TryStrToFloat(const QString& text, double& value);
// A money amount in the currency patterns: amount is the number without sign, already written
// with its separators.
QString CurrencyText(const QString& amount, bool negative);
// Shortest text that reads back as the same number, with the current decimal separator.
QString FloatToStr(double value);
