#pragma once
// TEtikettenTabelle: the catalogue of label sheets. Each row describes one sheet of self-adhesive
// labels (label size, gaps, margins, usable extents, all in millimetres as texts) or names a
// database label saved earlier as an object file. The catalogue lives in the settings file
// "EtikettenTabelle.KVE" in the work directory, with a protection copy "EtikettenTabelle~KVE".
//
// Columns: 0 fixed, 1 file name (hidden), 2 name, 3 L (width), 4 B (height), 5 Distance X,
// 6 Distance Y, 7 left, 8 top, 9 Full length (vertical extent), 10 Full height (horizontal extent).
// Row 0 holds the titles; rows 1 to 12 are the built-in sheets, of which rows 1 to 10 always keep
// their built-in values (the settings file holds rows 11 on).
#include "platform/Types.h"
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class TDynDBForm;

// The geometry a catalogue row gives, in logical pixels (millimetres x PixelsPerMmY, truncated).
struct TSheetGeometry {
    QString FileName;             // an object file to load instead, or empty
    Int32 Width = 0, Height = 0;  // the label
    Int32 GapX = 0, GapY = 0;     // between labels
    Int32 Left = 0, Top = 0;      // where the sheet's first label stands on the page (0: the
                                  // printer's margin)
    // The usable extents of the sheet (vertical, horizontal); nullopt where the row gives none.
    std::optional<Int32> Vertical, Horizontal;
};

class TEtikettenTabelle {
public:
    static constexpr int ColCount = 11;
    static constexpr int StartRows = 14;
    // Rows 1 to FixedRows always keep their built-in values; the settings file holds the rest.
    static constexpr int FixedRows = 10;
    static constexpr int BuiltInRows = 12;
    // The reference extents of the built-in rows (mm): the vertical and the horizontal one.
    static constexpr double FullLength = 289.1;
    static constexpr double FullHeight = 199.6;
    static constexpr const char* Marker = "EtikketenTabelle";
    enum TColumn { colFixed = 0, colFile, colName, colL, colB, colGapX, colGapY, colLeft, colTop, colLength, colHeight };

    using TRow = std::array<QString, ColCount>;

    TEtikettenTabelle();

    int RowCount() const { return int(rows_.size()); }
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    const TRow& Row(int row) const { return rows_.at(size_t(row)); }
    // Whether a row can be edited and deleted (not the titles, not the rows that always come back).
    static bool IsUserRow(int row) { return row > FixedRows; }

    // ---- editing ----
    // One empty row at the end.
    void NewRow();
    // Empties a user row and compacts the catalogue; false for a row that is not one.
    bool DeleteRow(int row);
    // Removes every empty user row but the last row (which stays for typing a new sheet).
    void Compact();
    // A row for a database label saved as an object file: file name, name, size in mm.
    void AddLabelRow(const QString& fileName, Int32 widthPixels, Int32 heightPixels);
    // The row whose file name is fileName, or -1.
    int FindFile(const QString& fileName) const;

    // ---- geometry ----
    // The gap that fits the most labels of size across extent (both mm) with equal gaps, to a
    // tenth of a millimetre (truncated); nullopt when size is no positive number.
    static std::optional<double> DefaultGap(const QString& size, double extent);
    // The geometry of a row: nullopt for a row that does not exist or gives no label (no file that
    // exists, and no positive width and height).
    std::optional<TSheetGeometry> Geometry(int row) const;

    // ---- the settings file ----
    static QString SettingsName() { return QStringLiteral("EtikettenTabelle.KVE"); }
    // The settings file in the work directory, and its protection copy.
    static QString SettingsFile();
    static QString BackupFile(const QString& settingsFile);
    // The bytes of the settings file for the current rows (after compacting).
    QByteArray SettingsBytes();
    // Reads settings bytes into rows; false with the reason when they are no settings file.
    static bool ParseSettings(const QByteArray& bytes, std::vector<TRow>& rows, QString& reason);
    // Writes the settings file: the file there becomes the protection copy first. False, with the
    // user told why, when either cannot be written; the file is then as it was.
    bool Save(const QString& file = SettingsFile());
    // Reads the settings file when it exists. A file that cannot be read is refused with one
    // message, which offers the protection copy when there is one; the catalogue keeps its rows
    // unless a file was read. False when nothing was read.
    bool Load(const QString& file = SettingsFile());
    // The rows changed since they were last read or saved.
    bool Modified = false;

    // ---- gLabels templates ----
    // Adds a row for each rectangular or round label template of a gLabels template file (lengths
    // in pt, in, mm, cm or pc). The number of rows added; 0 with reason when there is none.
    int ImportGLabels(const QString& file, QString& reason);
    int ImportGLabelsXml(const QByteArray& xml, QString& reason);

    // The designer's catalogue (none without a designer): a provider the designer installs.
    static std::function<TEtikettenTabelle*()>& Provider();
    static TEtikettenTabelle* Designers();

private:
    void FillBuiltIn(int row);
    std::vector<TRow> rows_;
};

// Whether the form can become a label form: it holds nothing but its header and footer.
bool FormTakesLabelSheet(const TDynDBForm* form);
// Whether a database label lies on the form: the form takes other objects only inside the label.
bool FormHoldsLabel(const TDynDBForm* form);
