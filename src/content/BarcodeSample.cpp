/*
 * Builds a project in memory with a single form, places one barcode object per entry of
 * SampleCodes on a three-column grid, and saves it as Sample4.KvR. The global CurrentForm points
 * at the new form while the objects are made and is put back on every return after that. The first
 * object whose component reports the code as invalid stops the run, and the type name, the data
 * and the component's error text go into error.
 */
#include "content/BarcodeSample.h"
#include "content/DynBarcode.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ObjectList.h"
#include "shell/Variable.h"
#include <QDir>
#include <QWidget>

namespace {
// Typ is the symbology, Text the data to encode, and Checksum whether the checksum is switched on
// after the data is set.
struct TSampleCode {
    int Typ;
    const char* Text;
    bool Checksum;
};

// Data each symbology encodes, in the order of the type list.
const TSampleCode SampleCodes[] = {
    {bcCode_2_5_interleaved, "1234567890", false},
    {bcCode_2_5_industrial, "1234567890", false},
    {bcCode_2_5_matrix, "1234567890", false},
    {bcCode39, "KIVOTEK-39", false},
    {bcCode39Extended, "Kivotek", false},
    {bcCode128A, "ABC-123", false},
    {bcCode128B, "Kivotek 1.0", false},
    {bcCode128C, "12345678", false},
    {bcCode93, "CODE 93", false},
    {bcCode93Extended, "Code 93", false},
    {bcCodeMSI, "1234", true},
    {bcCodePostNet, "12345", false},
    {bcCodeCodabar, "1234567890", false},
    {bcCodeEAN8, "9638507", false},
    {bcCodeEAN13, "400638133393", false},
    {bcCodeUPC_A, "03600029145", false},
    {bcCodeUPC_E0, "123456", false},
    {bcCodeUPC_E1, "1234567", false},
    {bcCodeUPC_Supp2, "12", false},
    {bcCodeUPC_Supp5, "52495", false},
    {bcCodeEAN128A, "(01)09501101530003", false},
    {bcCodeEAN128B, "(01)09501101530003", false},
    {bcCodeEAN128C, "(00)123456789012345675", false},
};
// The loop indexes the table by position up to bcTypeCount, so it needs exactly one entry per
// type.
static_assert(std::size(SampleCodes) == bcTypeCount);
} // namespace

bool WriteBarcodeSample(const QString& dir, QString& file, QString& error)
{
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("%1: cannot create the directory").arg(dir);
        return false;
    }
    QWidget window;
    window.resize(1024, 768);
    TDYNProject project(nullptr, &window);
    project.CreatedText = QStringLiteral("Kivotek sample: one barcode of each symbology");
    TDynDBForm* form = project.NewForm();
    form->Select();
    form->Activate();
    TDynDBForm* previous = CurrentForm;
    CurrentForm = form;
    // Three columns, placed as the designer places them.
    for (int i = 0; i < bcTypeCount; ++i) {
        const TSampleCode& c = SampleCodes[i];
        // For i = 4, left = 40 + 1·250 = 290 and top = 40 + 1·125 = 165.
        const int left = 40 + (i % 3) * 250, top = 40 + (i / 3) * 125;
        DrawRect = TDrawRect{0, 0, 0, 0, left, top, left + 60, top + 100};
        auto* o = new TDynBarCode(form, form);
        form->Children->Add(o);
        o->SetTyp(c.Typ);
        o->SetBarcodeText(QString::fromLatin1(c.Text));
        if (c.Checksum)
            o->ToggleChecksum();
        o->show();
        if (!o->BarCode().Valid()) {
            CurrentForm = previous;
            error = QStringLiteral("%1 cannot encode %2: %3")
                        .arg(TBarcode::TypeNames().at(c.Typ), QString::fromLatin1(c.Text), o->BarCode().ErrorText());
            return false;
        }
    }
    form->UpdateLayout();
    // Restored before saving, so a failed save also leaves CurrentForm as it was.
    CurrentForm = previous;
    file = QDir(dir).filePath(QStringLiteral("Sample4.KvR"));
    if (!project.SaveProject(file)) {
        error = QStringLiteral("%1: cannot be written").arg(file);
        return false;
    }
    return true;
}
