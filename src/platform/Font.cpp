/*
 * Converts between the designer's pixel height and point size at the screen's resolution. It also
 * maps Windows font family names onto installed replacements, both for single fonts and
 * application-wide through Qt's substitution table. ToQFont combines the two to build the font
 * used for painting.
 */
#include "platform/Font.h"
#include "platform/Screen.h"
#include <QGuiApplication>
#include <cmath>

namespace {
struct TFontMapping {
    const char* Windows;
    const char* Installed;
};

constexpr TFontMapping FontMappings[] = {
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

int MulDiv(int a, int b, int c)
{
    // Rounds to the nearest integer instead of truncating: MulDiv(-13, 72, 96) is lround(-9.75),
    // which is -10.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}
} // namespace

int TFont::Size() const
{
    // At 96 pixels per inch the default height of -13 gives a size of 10, and SetSize(10) gives
    // back -13.
    return -MulDiv(height_, 72, TScreen::PixelsPerInch());
}

void TFont::SetSize(int points)
{
    height_ = -MulDiv(points, TScreen::PixelsPerInch(), 72);
}

QString MappedFontFamily(const QString& name)
{
    const QString trimmed = name.trimmed();
    for (const TFontMapping& m : FontMappings)
        if (trimmed.compare(QLatin1String(m.Windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.Installed);
    // Unmatched names are returned untrimmed, exactly as given.
    return name;
}

QString DefaultFontFamily()
{
    return MappedFontFamily(QStringLiteral("MS Sans Serif"));
}

void InstallFontMapping()
{
    for (const TFontMapping& m : FontMappings)
        QFont::insertSubstitution(QString::fromLatin1(m.Windows), QString::fromLatin1(m.Installed));
    // Skipped in a console-only application, where there is no GUI font to set.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont f = QGuiApplication::font();
        f.setFamilies({DefaultFontFamily()});
        QGuiApplication::setFont(f);
    }
}

QFont TFont::ToQFont() const
{
    QFont f(MappedFontFamily(Name));
    const int points = Size();
    if (points > 0)
        f.setPointSize(points);
    else if (height_ > 0) // a positive height counts the cell including leading
        f.setPixelSize(height_);
    else
        f.setPointSize(1);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
