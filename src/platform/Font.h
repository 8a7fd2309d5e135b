#pragma once
// TFont: a font as the designer keeps it: name, size in points (and the matching pixel
// height), colour, character set and the four style flags.
#include "platform/Color.h"
#include <QFont>
#include <QString>

// Projects name Windows fonts. Each resolves to a metric-compatible font that the build's
// dependencies install (the Liberation family), so that text lays out alike on every machine;
// any other name is used as it stands.
QString MappedFontFamily(const QString& name);
// The family the program's own controls use.
QString DefaultFontFamily();
// Makes the mapping the application's: every Qt font naming a mapped family (also in rich text)
// resolves to its replacement, and the application font takes the default family. Called once
// after the application object exists.
void InstallFontMapping();

class TFont {
public:
    QString Name = QStringLiteral("Arial");
    TColor Color = clWindowText;
    int Charset = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    // Height is the negative character height in pixels at the screen's pixels per inch;
    // Size the height in points. Setting one sets the other.
    int Height() const { return height_; }
    int Size() const;
    void SetHeight(int h) { height_ = h; }
    void SetSize(int points);

    // The Qt font for painting; point sizes follow the paint device's resolution.
    QFont ToQFont() const;
    void Assign(const TFont& other) { *this = other; }
    friend bool operator==(const TFont&, const TFont&) = default;

private:
    int height_ = -13;
};
