/*
 * Builds a modal dialog of three combo boxes for the printer, the paper and the orientation, each
 * preset from the state of the shared TPrinter. Apply reads the boxes back into that printer, so
 * it is meant to run once the dialog has closed with OK; the constructor only reads the printer
 * and never writes it.
 */
#include "designer/PrinterSetupDialog.h"
#include "platform/Printer.h"
#include "shell/Texts.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {
// The papers offered, in this order; each item carries its page size id as data, which Apply turns
// back into a QPageSize.
const QPageSize::PageSizeId Papers[] = {QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::Letter,
                                        QPageSize::Legal};
} // namespace

TPrinterSetupDialog::TPrinterSetupDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Texts(313));
    TPrinter& printer = TPrinter::Get();
    PrinterBox = new QComboBox(this);
    const QStringList printers = printer.Printers();
    // With no system printer the box holds one fallback entry, and Apply then leaves the printer
    // index alone.
    if (printers.isEmpty())
        PrinterBox->addItem(Texts(566));
    else
        PrinterBox->addItems(printers);
    // A negative printer index is clamped to 0, the first entry.
    PrinterBox->setCurrentIndex(std::max(0, printer.PrinterIndex()));

    PaperBox = new QComboBox(this);
    const QPageSize current = printer.Paper();
    for (QPageSize::PageSizeId id : Papers) {
        PaperBox->addItem(QPageSize::name(id), int(id));
        // A current paper that is not in the list leaves the box on its first item, A4.
        if (current.id() == id)
            PaperBox->setCurrentIndex(PaperBox->count() - 1);
    }
    OrientationBox = new QComboBox(this);
    OrientationBox->addItem(Texts(564), int(QPageLayout::Portrait));
    OrientationBox->addItem(Texts(565), int(QPageLayout::Landscape));
    // Any orientation other than landscape shows as the first item.
    OrientationBox->setCurrentIndex(printer.PaperOrientation() == QPageLayout::Landscape ? 1 : 0);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(Texts(561), PrinterBox);
    form->addRow(Texts(562), PaperBox);
    form->addRow(Texts(563), OrientationBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Buttons);
}

void TPrinterSetupDialog::Apply() const
{
    TPrinter& printer = TPrinter::Get();
    // Guarded so that the fallback entry's index 0 is never sent as a printer choice.
    if (!printer.Printers().isEmpty())
        printer.SetPrinterIndex(PrinterBox->currentIndex());
    // Paper and orientation come from the items' data rather than from their positions.
    printer.SetPaper(QPageSize(QPageSize::PageSizeId(PaperBox->currentData().toInt())),
                     QPageLayout::Orientation(OrientationBox->currentData().toInt()));
}
