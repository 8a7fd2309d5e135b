#pragma once
// TPrinterSetupDialog: the designer's printer setup. It chooses the printer and the paper the
// pages are laid out on; its button is OK, for nothing is printed from here. The designer starts
// a new project on the chosen page afterwards.
#include <QDialog>

class QComboBox;
class QDialogButtonBox;

class TPrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPrinterSetupDialog(QWidget* parent = nullptr);

    QComboBox* PrinterBox = nullptr;     // the system's printers, or the page-only fallback
    QComboBox* PaperBox = nullptr;       // A4, A5, A3, Letter, Legal
    QComboBox* OrientationBox = nullptr; // upright, across
    QDialogButtonBox* Buttons = nullptr; // OK and Cancel

    // Gives the printer the choice made (after the dialog was confirmed).
    void Apply() const;
};
