#pragma once
// The window of the label-sheet catalogue (TEtikettenTabelle): a title bar with its buttons over
// the catalogue's grid. "Open" turns the current, empty database form into a label form with one
// database label of the chosen sheet. The window is modal and goes through TDialogs.
#include <QDialog>

class QPushButton;
class QTableWidget;
class TEtikettenTabelle;
class TObjectgenerator;
class TDynEtikett;

class TLabelSheetPanel : public QDialog {
    Q_OBJECT
public:
    TLabelSheetPanel(TObjectgenerator& designer, TEtikettenTabelle& catalogue, QWidget* parent = nullptr);

    QPushButton *NewBtn = nullptr, *OpenBtn = nullptr, *ImportBtn = nullptr, *SaveBtn = nullptr,
                *DeleteBtn = nullptr, *CloseBtn = nullptr;
    QTableWidget* Grid = nullptr;

    // The grid shows the catalogue's rows again (row r of the catalogue is grid row r - 1).
    void Fill();
    // The catalogue row of the grid's current cell, or -1.
    int SelectedRow() const;
    void SelectRow(int row);

    void NewBtnClick();
    void OpenBtnClick();
    void ImportBtnClick();
    void SaveBtnClick();
    void DeleteBtnClick();

private:
    TObjectgenerator& designer_;
    TEtikettenTabelle& catalogue_;
    bool filling_ = false;
};

// The designer's catalogue: made on first need, its settings file read then.
TEtikettenTabelle& LabelCatalogue(TObjectgenerator& designer);
// "Add object", "Label": refused with a message on a form that holds anything besides header and
// footer; otherwise the catalogue (read again from its settings file unless it holds changes) is
// shown.
void ShowLabelSheets(TObjectgenerator& designer);
// Applies a catalogue row to the current form: the label of the row's saved object file, or a new
// label of the row's sheet. The label made, or nil with the user told why.
TDynEtikett* ApplyLabelSheet(TObjectgenerator& designer, TEtikettenTabelle& catalogue, int row);
