/*
 * Keeps one label-sheet catalogue per designer, held by a child object found by its name: it is
 * loaded when first asked for and saved on destruction if modified, and labels reach it through
 * the installed provider. The dialog mirrors the catalogue in a table whose grid row r is
 * catalogue row r + 1, because catalogue row 0 holds the column titles. Edits in the table write
 * back to the catalogue unless Fill is running. Open hides the dialog and hands the chosen row to
 * ApplyLabelSheet, which either loads a saved label file or places a new label as one undoable
 * insert.
 */
#include "designer/LabelSheetPanel.h"
#include "designer/Objectgenerator.h"
#include "designer/UndoHistory.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "report/DynEtikett.h"
#include "report/EtikettenTabelle.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The designer's catalogue lives as long as the designer; what changed and was not saved is
// written when it goes.
class TCatalogueHolder : public QObject {
public:
    // The object name is how LabelCatalogue and ShowLabelSheets find the holder among the
    // designer's direct children.
    explicit TCatalogueHolder(QObject* designer) : QObject(designer)
    {
        setObjectName(QStringLiteral("LabelSheetCatalogue"));
        Catalogue.Load();
    }
    // Only a modified catalogue is written, so closing without edits leaves the settings file
    // alone.
    ~TCatalogueHolder() override
    {
        if (Catalogue.Modified)
            Catalogue.Save();
    }
    TEtikettenTabelle Catalogue;
};

// Labels reach the designer's catalogue through the provider (the layer of the kinds lies below).
[[maybe_unused]] const bool ProviderInstalled = [] {
    // With no designer the provider gives null, so labels must cope without a catalogue.
    TEtikettenTabelle::Provider() = []() -> TEtikettenTabelle* {
        return TheDesigner ? &LabelCatalogue(*TheDesigner) : nullptr;
    };
    return true;
}();

constexpr int ColumnWidths[TEtikettenTabelle::ColCount] = {6, 0, 300, 60, 60, 60, 60, 70, 70, 70, 70};

void Tell(const QString& text)
{
    TDialogs::Get().MessageDlg(text, TMsgDlgType::Warning, mbOK);
}
} // namespace

// The first call creates the holder, which loads the catalogue; later calls return the same one.
TEtikettenTabelle& LabelCatalogue(TObjectgenerator& designer)
{
    auto* holder = designer.findChild<TCatalogueHolder*>(QStringLiteral("LabelSheetCatalogue"), Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new TCatalogueHolder(&designer);
    return holder->Catalogue;
}

// ---- the window ----

TLabelSheetPanel::TLabelSheetPanel(TObjectgenerator& designer, TEtikettenTabelle& catalogue, QWidget* parent)
    : QDialog(parent), designer_(designer), catalogue_(catalogue)
{
    setWindowTitle(Texts(729));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(DesignerColor));
    setPalette(pal);
    setAutoFillBackground(true);
    // The height is at least 200; the window is centred, e.g. a screen 1080 high gives height 980
    // at y 50.
    const int height = std::max(200, TScreen::Height() - 100);
    resize(924, height);
    move((TScreen::Width() - 924) / 2, (TScreen::Height() - height) / 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(30);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(2, 2, 2, 2);
    // autoDefault is off so that none of these buttons becomes the dialog's default for Enter.
    const auto button = [this, bar](int text, const char* name, void (TLabelSheetPanel::*click)()) {
        auto* b = new QPushButton(Texts(text), bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    NewBtn = button(108, "NewBtn", &TLabelSheetPanel::NewBtnClick);
    OpenBtn = button(106, "OpenBtn", &TLabelSheetPanel::OpenBtnClick);
    ImportBtn = button(725, "ImportBtn", &TLabelSheetPanel::ImportBtnClick);
    SaveBtn = button(31, "SaveBtn", &TLabelSheetPanel::SaveBtnClick);
    DeleteBtn = button(37, "DeleteBtn", &TLabelSheetPanel::DeleteBtnClick);
    CloseBtn = new QPushButton(Texts(209), bar);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setAutoDefault(false);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(NewBtn);
    buttons->addWidget(OpenBtn);
    buttons->addWidget(ImportBtn);
    buttons->addStretch();
    buttons->addWidget(SaveBtn);
    buttons->addWidget(DeleteBtn);
    buttons->addWidget(CloseBtn);
    layout->addWidget(bar);

    Grid = new QTableWidget(this);
    Grid->setColumnCount(TEtikettenTabelle::ColCount);
    QStringList titles;
    // The header titles are catalogue row 0.
    for (int c = 0; c < TEtikettenTabelle::ColCount; ++c)
        titles << catalogue_.Cell(c, 0);
    Grid->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < TEtikettenTabelle::ColCount; ++c)
        Grid->setColumnWidth(c, ColumnWidths[c]);
    Grid->setColumnHidden(TEtikettenTabelle::colFixed, true);
    Grid->setColumnHidden(TEtikettenTabelle::colFile, true);
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont f = Grid->font();
    f.setPointSize(10);
    Grid->setFont(f);
    layout->addWidget(Grid);
    // Fill sets filling_ so that its own setItem calls are not written back into the catalogue.
    connect(Grid, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (!filling_)
            catalogue_.SetCell(c, r + 1, Grid->item(r, c) ? Grid->item(r, c)->text() : QString());
    });
    Fill();
}

void TLabelSheetPanel::Fill()
{
    filling_ = true;
    // Row 0 holds titles, so a catalogue with RowCount 1 gives an empty table.
    const int rows = catalogue_.RowCount() - 1;
    Grid->clearContents();
    Grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const int row = r + 1;
        for (int c = 0; c < TEtikettenTabelle::ColCount; ++c) {
            auto* item = new QTableWidgetItem(catalogue_.Cell(c, row));
            // The built-in sheets that always come back are not edited.
            if (!TEtikettenTabelle::IsUserRow(row))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            Grid->setItem(r, c, item);
        }
    }
    filling_ = false;
}

int TLabelSheetPanel::SelectedRow() const
{
    const int r = Grid->currentRow();
    // Column 0 as the current column counts as no selection; grid row 2 gives catalogue row 3.
    return r >= 0 && Grid->currentColumn() > 0 ? r + 1 : -1;
}

void TLabelSheetPanel::SelectRow(int row)
{
    // Catalogue row 0 and rows past the end are ignored; the cursor goes to the name column.
    if (row >= 1 && row < catalogue_.RowCount())
        Grid->setCurrentCell(row - 1, TEtikettenTabelle::colName);
}

void TLabelSheetPanel::NewBtnClick()
{
    catalogue_.NewRow();
    Fill();
    // The new row is the last one and gets selected.
    SelectRow(catalogue_.RowCount() - 1);
}

void TLabelSheetPanel::OpenBtnClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The window goes first: the label is placed on the form behind it.
    hide();
    // The dialog closes only when a label was made; otherwise it comes back.
    if (ApplyLabelSheet(designer_, catalogue_, row))
        accept();
    else
        show();
}

void TLabelSheetPanel::ImportBtnClick()
{
    TFileDialogRequest request;
    request.Title = Texts(725);
    request.Filter = Texts(726);
    request.InitialDir = WorkDir;
    if (!TDialogs::Get().OpenFile(request))
        return;
    QString reason;
    const int before = catalogue_.RowCount();
    const int added = catalogue_.ImportGLabels(request.FileName, reason);
    // Nothing imported: the reason is shown and the table stays as it was.
    if (added == 0) {
        Tell(Texts(727).arg(request.FileName, reason));
        return;
    }
    Fill();
    SelectRow(before - 1);
    TDialogs::Get().MessageDlg(Texts(728).arg(added).arg(request.FileName), TMsgDlgType::Information, mbOK);
}

void TLabelSheetPanel::SaveBtnClick()
{
    catalogue_.Save();
    // The table is rebuilt from the catalogue after saving.
    Fill();
}

void TLabelSheetPanel::DeleteBtnClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Built-in rows are refused with a message.
    if (!TEtikettenTabelle::IsUserRow(row)) {
        Tell(Texts(732));
        return;
    }
    catalogue_.DeleteRow(row);
    Fill();
    // The selection keeps the index or falls back to the new last row, e.g. deleting row 5 of 5
    // leaves RowCount 5 and selects row 4.
    SelectRow(std::min(row, catalogue_.RowCount() - 1));
}

// ---- the commands ----

void ShowLabelSheets(TObjectgenerator& d)
{
    // Nothing happens without a project or a current form, or while everything is locked.
    if (!d.Project || !CurrentForm || AllLocked)
        return;
    if (!FormTakesLabelSheet(CurrentForm)) {
        Tell(Texts(211));
        return;
    }
    d.HideAllHandles();
    // existed is checked before LabelCatalogue, since that call creates the holder, which has just
    // loaded.
    const bool existed = d.findChild<TCatalogueHolder*>(QStringLiteral("LabelSheetCatalogue"), Qt::FindDirectChildrenOnly);
    TEtikettenTabelle& catalogue = LabelCatalogue(d);
    // The settings file may have changed since it was read; rows changed here and not saved stay.
    if (existed && !catalogue.Modified)
        catalogue.Load();
    // The dialog lives on the stack and runs modally.
    TLabelSheetPanel panel(d, catalogue, &d);
    TDialogs::Get().ExecModal(panel);
}

// Returns the label placed or loaded, or nullptr when there is no project or form, the form takes
// no sheet, or the row has no geometry.
TDynEtikett* ApplyLabelSheet(TObjectgenerator& d, TEtikettenTabelle& catalogue, int row)
{
    TDynDBForm* form = CurrentForm;
    if (!d.Project || !form)
        return nullptr;
    if (!FormTakesLabelSheet(form)) {
        Tell(Texts(211));
        return nullptr;
    }
    const std::optional<TSheetGeometry> sheet = catalogue.Geometry(row);
    if (!sheet) {
        Tell(Texts(733));
        return nullptr;
    }
    if (!sheet->FileName.isEmpty()) {
        // A label saved before: read as "Load object" reads it.
        d.LoadObjectFile(sheet->FileName);
        // The first label among the form's children is the one adjusted and returned; without one
        // the result is nullptr.
        for (int i = 0; i < form->Children->Count(); ++i)
            if (auto* label = dynamic_cast<TDynEtikett*>(form->Children->Panel(i))) {
                label->LeftChanged = true;
                label->UpdateLayout();
                form->DataPages = true;
                return label;
            }
        return nullptr;
    }
    d.HideAllHandles();
    TDynEtikett* made = nullptr;
    // The insert runs inside the history step; made is set through the reference capture and read
    // after the call.
    d.History->Insert(form, Texts(243), [&]() -> TDynPanel* { // "Insert"
        Modified = true;
        CurrentParent = form;
        CurrentList = form->Children.get();
        made = TDynEtikett::PlaceOnForm(form, *sheet);
        made->show();
        made->PlaceHandles();
        made->SnapshotFlags();
        d.FillObjectCombo();
        return made;
    });
    // Selection and handles follow only when a label was made.
    if (made) {
        made->Select();
        d.PlaceHandles();
    }
    return made;
}
