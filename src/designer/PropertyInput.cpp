// The property panel's three input paths: a click on a value cell, a choice in a drop-down and
// Enter in the value editor, and the data binding rows.
#include "content/DynGraphik.h"
#include "content/DynLabel.h"
#include "content/Header.h"
#include "data/CloneTable.h"
#include "designer/BarcodeRows.h"
#include "designer/BorderImage.h"
#include "designer/BrushStyleImage.h"
#include "designer/DataGridRows.h"
#include "designer/GridRows.h"
#include "designer/LabelRows.h"
#include "designer/ObComboBox.h"
#include "designer/ObPanel.h"
#include "designer/Objectgenerator.h"
#include "designer/PickerWindow.h"
#include "designer/PositionImage.h"
#include "designer/PropertyTable.h"
#include "designer/PropertyValues.h"
#include "designer/ReportRows.h"
#include "designer/SumFieldRows.h"
#include "designer/UndoHistory.h"
#include "grids/DynStrGrid.h"
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "objects/BilderListe.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/DynTextEditor.h"
#include "objects/ProjectContext.h"
#include "platform/Barcode.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/Screen.h"
#include "platform/db/DataSet.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <optional>

using namespace Prop;
using namespace PropertyValues;

// ---- a click on a value cell ----

void TObjectgenerator::CellClicked(int sheet, int col, int row)
{
    // Only the three sheets 0..2 exist; any other index is dropped before PropertyGrids is
    // indexed.
    if (sheet < 0 || sheet > 2)
        return;
    TObStringGrid* grid = PropertyGrids[size_t(sheet)];
    // Only column 1, the value column, of a filled grid reacts; clicks on the name column do
    // nothing.
    if (!grid || col != 1 || !grid->Filled)
        return;
    // The clicked position is kept so that CommitValue later finds the same row the editor was
    // opened on.
    CurrentGrid = grid;
    CurrentCol = col;
    CurrentRow = row;
    // An open drop-down is closed first, so a list and the value editor are never shown at the
    // same time.
    CloseDropDown();
    RepaintGrid(grid);
    TObPanel* r = grid->Objects(row);
    if (!r)
        return;
    // Edit rows do not act on the click: they open the shared ValueEdit over the cell, and the
    // value is applied only when CommitValue receives the text.
    if (r->IsEditRow()) {
        if (!ValueEdit)
            return;
        // The editor is moved into the sheet's control, so the coordinates below, which add the
        // grid's own position, are taken in that parent.
        if (ValueEdit->parentWidget() != r->SheetControl)
            ValueEdit->setParent(r->SheetControl);
        // x is the grid's left plus the name column and one grid line, so the editor covers the
        // value cell; a grid at x 10 with a 120-pixel name column and 1-pixel lines puts it at x
        // 131.
        ValueEdit->setGeometry(grid->x() + grid->ColWidths[0] + grid->GridLineWidth, grid->y() + r->Top, ValueWidth,
                               LineHeight);
        // The editor starts from the row's own value, selected, so that typing replaces it.
        bool number = false;
        ValueEdit->setText(RowRawValue(*r, number).trimmed());
        ValueEdit->selectAll();
        ValueEdit->show();
        ValueEdit->raise();
        ValueEdit->setFocus();
        return;
    }
    // A drop-down row's click only opens its list, so nothing is recorded here; DropDownChanged
    // records the row when an item is chosen.
    if (r->IsDropDownRow())
        ClickRow(*r); // the choice in the list is the change
    else
        RecordRow(*r, [this, r] { ClickRow(*r); });
    // Repainted after the action, so the row shows the value the click produced.
    RepaintGrid(CurrentGrid);
}

// Drop-down rows, fonts, the content file and the four color rows are handled here through
// dialogs; every other row goes on to RunClickAction.
void TObjectgenerator::ClickRow(TObPanel& r)
{
    TDynPanel* o = SelectedObject;
    TDialogs& dialogs = TDialogs::Get();
    if (r.IsDropDownRow()) {
        BuildDropDown(r);
        return;
    }
    if (!o)
        return;
    switch (r.Index) {
    case CFont:
    case CTitleFont: {
        // The same code serves both font rows; for each, a positive logical size replaces the
        // stored size before the dialog opens.
        const TFont& current = r.Index == CFont ? o->Font() : o->TitleFont;
        TFont base = current;
        const int logical = r.Index == CFont ? o->LogicalFontSize : o->TitleFontSize;
        if (logical > 0)
            base.SetSize(logical);
        QFont qf = base.ToQFont();
        // The point size is set only when positive, so a size of 0 leaves the size ToQFont gave.
        if (base.Size() > 0)
            qf.setPointSize(base.Size());
        TColor color = base.Color;
        // Cancelling the font dialog leaves the object and Modified untouched.
        if (!dialogs.ChooseFont(qf, color))
            return;
        const TFont chosen = FontFromDialog(qf, color, base);
        if (r.Index == CFont)
            o->SetObjectFont(chosen);
        else
            o->SetTitleFont(chosen);
        Modified = true;
        if (o == this) {
            // The designer's own metrics changed: the rows are laid out again.
            RebuildGrids(o);
        }
        return;
    }
    case CTextladen: {
        TFileDialogRequest request;
        request.Filter = TextFileFilter;
        request.InitialDir = WorkDir;
        // Only a chosen file is loaded; cancelling changes nothing.
        if (dialogs.OpenFile(request)) {
            o->LoadContentFile(request.FileName);
            Modified = true;
        }
        return;
    }
    case CColor:
    case CBorderColor:
    case CRowsstripeColor:
    case CTitleColor: {
        // The dialog starts at the designer's own color when the designer itself is selected, at
        // the object's back or border color for those rows, and at white for the stripe and title
        // rows.
        TColor color = r.Index == CColor ? (o == this ? DesignerColor : o->BackColor)
                       : r.Index == CBorderColor ? o->BorderColor
                                                 : clWhite;
        // A cancelled dialog still calls the setter below, with NoColorChange, but leaves Modified
        // unset.
        if (!dialogs.ChooseColor(color))
            color = NoColorChange;
        switch (r.Index) {
        case CColor: o->SetColor(color); break;
        case CBorderColor: o->SetBorderColor(color); break;
        case CRowsstripeColor: o->SetGridColor(color); break;
        // Here the default branch is reached only by CTitleColor.
        default: o->SetFixedColor(color); break;
        }
        if (color != NoColorChange)
            Modified = true;
        return;
    }
    default:
        break;
    }
    // Every row kind the switch did not return from reaches RunClickAction.
    RunClickAction(r, o);
}

void TObjectgenerator::RunClickAction(TObPanel& r, TDynPanel* o)
{
    TDialogs& dialogs = TDialogs::Get();
    // Rows of grid kinds are tried first; when one is handled, the selection handles are placed
    // again and nothing below runs.
    if (GridRows::Click(r.Index, o)) {
        Modified = true;
        PlaceHandles();
        return;
    }
    // acted decides whether Modified is set at the end; saving and designer-only settings clear
    // it, since they do not change the project.
    bool acted = true;
    switch (r.Index) {
    case CSeriendruck:
        if (TDynDBForm* f = DBFormOf(o))
            f->ToggleSerialPrint();
        break;
    case CFilter:
    case CSort:
    case CSpaltenfelder: {
        // Without a data source a message naming the object appears and no window opens.
        if (!o->DataSource) {
            dialogs.MessageDlg(Texts(410) + QStringLiteral("  ") + o->Name, TMsgDlgType::Information, mbOK);
            return;
        }
        const TPropertyWindows& windows = PropertyWindows();
        // A contributed window takes precedence; filter and sort fall back to the program's own
        // fills, the column fields row has no fallback, so without a contribution nothing opens.
        auto fill = r.Index == CFilter ? windows.FilterPanel
                    : r.Index == CSort ? windows.SortPanel
                                       : windows.ColumnFieldsPanel;
        // The program's own sort and filter panels, unless another window is contributed.
        if (!fill && r.Index == CFilter)
            fill = FillFilterWindow;
        else if (!fill && r.Index == CSort)
            fill = FillSortWindow;
        if (!fill)
            return;
        // The window is a local dialog: prepared for its kind, filled for the object, run modally,
        // and destroyed when the case ends.
        QDialog window(this);
        if (r.Index == CFilter)
            PrepareRowWindow(window, 744, 362);
        else if (r.Index == CSort)
            PrepareRowWindow(window, 744, 516);
        else
            PrepareRowWindow(window, 540, 560);
        fill(window, o);
        dialogs.ExecModal(window);
        break;
    }
    case CTextvisible:
        if (auto* label = dynamic_cast<TDynLabel*>(o))
            label->ToggleShowContent();
        else
            acted = false;
        break;
    // Saving writes the object out but does not count as a change, so Modified stays as it was.
    case CsaveAs: o->SaveObjectAs(); acted = false; break;
    case Csave: o->SaveObject(); acted = false; break;
    case CPicturesave:
        if (auto* project = dynamic_cast<TDYNProject*>(o)) {
            project->EmbedPictures = !project->EmbedPictures;
            // Only the current project's setting is mirrored into the shared context.
            if (project == TDYNProject::Current())
                ProjectContext().EmbedPictures = project->EmbedPictures;
        }
        break;
    // The designer's own settings live in its configuration file, not in the project.
    case CAutosave: SetAutosave(!AutosaveOn); acted = false; break;
    case CRowLines: o->ToggleHorzLines(); break;
    case CColLines: o->ToggleVertLines(); break;
    case CRowTitleLines: o->ToggleFixedHorzLines(); break;
    case CColTitleLines: o->ToggleFixedVertLines(); break;
    case CRowsstripe: o->ToggleGridFlag(); break;
    case Czentriert: o->CenterHorizontally(); break;
    case Cminheightwidth: o->MakeMinimal(); break;
    case CAutosize: o->ToggleAutosize(); break;
    case CReadOnly: o->SetReadOnly(!o->ReadOnly); break;
    case CRasterEin:
        if (TDynForm* f = FormOf(o))
            f->SetSnapToGrid(!f->SnapToGrid);
        break;
    case CGridEin:
        if (TDynForm* f = FormOf(o))
            f->SetShowGrid(!f->ShowGrid);
        break;
    case CHilfEin: SetHelpLines(!HelpLinesVisible); acted = false; break;
    case CLinealEin: SetRulers(!RulersVisible, true); acted = false; break;
    case CHeader:
    case CFooter:
        if (TDynDBForm* f = DBFormOf(o)) {
            // Header is cast so that both arms of the conditional share the THeader* type; a
            // missing part is skipped.
            THeader* part = r.Index == CHeader ? static_cast<THeader*>(f->Header) : f->Footer;
            if (part)
                part->ToggleFromRow();
        }
        break;
    case CfirstPage:
        // The flag is flipped and the layout is rebuilt at once, so the change shows without a
        // further step.
        o->FirstPage = !o->FirstPage;
        o->UpdateLayout();
        break;
    case CBrushStyleImage:
    case CBorderImage:
    case CPositionImage: {
        // The three picture rows open the same picker window, told which kind to show; sheet 1 is
        // repainted once Open returns.
        const TPickerKind kind = r.Index == CBrushStyleImage ? TPickerKind::FillStyle
                                 : r.Index == CBorderImage   ? TPickerKind::BorderSides
                                                             : TPickerKind::Position;
        TPickerWindow::Open(kind, this);
        RepaintGrid(PropertyGrids[1]);
        break;
    }
    case CText:
        if (auto* rich = dynamic_cast<TDynRichEdit*>(o)) {
            // Handles are hidden while the text editor runs and placed again afterwards.
            HideAllHandles();
            // One editing session; when it changed the text, that change is one step.
            acted = TTextEditor::Edit(rich, this).Changed();
            PlaceHandles();
        } else {
            acted = false;
        }
        break;
    case Ctransparent: o->SetTransparent(!o->Transparent); break;
    case CDoubleBorder: o->ToggleDoubleBorder(); break;
    case CVisible: o->ToggleVisible(); break;
    case Cfixieren:
        // The lock is set from the negation of Locked(), then pLock copies what Locked() reports
        // afterwards, so the field matches the state actually reached.
        o->SetpLock(!o->Locked());
        o->pLock = o->Locked();
        PlaceHandles();
        break;
    default:
        // Rows of kinds that other units bring (grids, report table, row and column panels,
        // preview): nothing to do for the kinds that exist.
        acted = BarcodeRows::Click(o, r.Index);
        break;
    }
    if (acted)
        Modified = true;
}

// ---- drop-downs ----

void TObjectgenerator::BuildDropDown(TObPanel& r)
{
    // Any earlier list is closed first, so at most one drop-down exists at a time.
    CloseDropDown();
    TObStringGrid* grid = PropertyGrids[size_t(r.Sheet)];
    if (!grid)
        return;
    // The box is linked both ways, as the row's Editor and as OpenDropDown, so that CloseDropDown
    // can undo both links.
    auto* box = new TObComboBox(&r, r.SheetControl, TotalWidth, ValueWidth);
    r.Editor = box;
    OpenDropDown = box;
    const QRect cell = grid->CellRect(1, r.GridRow);
    // The box covers the value cell, two pixels lower than a line but never below 1 pixel high: a
    // LineHeight of 20 gives 18.
    box->setGeometry(grid->x() + cell.left(), grid->y() + r.Top, cell.width(), std::max(1, LineHeight - 2));
    // Filled before OnChange is set, so filling cannot trigger a change.
    FillDropDown(*box);
    box->OnChange = [this](TObComboBox* b) { DropDownChanged(b); };
    // The exit handler closes only if this box is still the open one, so a box that loses focus
    // after being replaced leaves the new box alone.
    box->OnExit = [this](TObComboBox* b) {
        if (OpenDropDown == b)
            CloseDropDown();
    };
    box->show();
    box->raise();
    box->setFocus();
}

void TObjectgenerator::FillDropDown(TObComboBox& box)
{
    TDynPanel* o = SelectedObject;
    // A box without a row gets index -1, which matches no case and goes to the default branch.
    const int index = box.Row ? box.Row->Index : -1;
    // Signals stay blocked while the list is cleared and filled, so neither step reaches
    // DropDownChanged.
    const QSignalBlocker block(&box);
    box.clear();
    box.Sorted = false;
    auto addAll = [&box](const QStringList& items) {
        for (const QString& s : items)
            box.AddItem(s);
    };
    // -1 leaves no item current; only the language and alignment cases pick one.
    int shown = -1;
    // The report rows keep whatever current item their fill set, while the grid rows are reset to
    // no current item.
    if (ReportRows::Fill(o, index, box))
        return;
    if (GridRows::Fill(index, o, box)) {
        box.setCurrentIndex(shown);
        return;
    }
    switch (index) {
    case CPicture: {
        // Two fixed items come first: ApplyDropDown takes item 0 as "choose a file" and item 1 as
        // "remove the picture"; project pictures follow from item 2, each carrying its entry.
        box.AddItem(Texts(73));
        box.AddItem(Texts(150));
        if (TBilderList* list = ProjectContext().Pictures)
            for (int i = 0; i < list->Count(); ++i) {
                TBKImage* e = list->Entry(i);
                // The short name is shown when set, otherwise the file name without its directory.
                const QString name = e->ShortName.isEmpty() ? QFileInfo(e->FileName).fileName() : e->ShortName;
                box.AddItem(name, e);
            }
        break;
    }
    case CGroup: box.AddItem(Texts(264)); break;
    case CDataField:
    case CDataFieldV:
        // A data grid's field row is filled by its own kind; otherwise the first item carries no
        // field, so choosing it unbinds.
        if (index == CDataField && DataGridRows::Fill(o, box))
            break;
        box.AddItem(Texts(274));
        // Fields are listed only for an object with a bound data set that is not a data grid,
        // sorted case-insensitively; the stable sort keeps same-named fields in data set order, so
        // "b", "A", "a" become "A", "a", "b".
        if (o && o->DataSource && o->DataSource->DataSet && o->KindInfo.Code != kcDBGrid) {
            TDataSet* ds = o->DataSource->DataSet;
            std::vector<TField*> fields;
            for (int i = 0; i < ds->FieldCount(); ++i)
                fields.push_back(ds->Fields(i));
            std::stable_sort(fields.begin(), fields.end(), [](TField* a, TField* b) {
                return QString::compare(a->FieldName(), b->FieldName(), Qt::CaseInsensitive) < 0;
            });
            for (TField* f : fields)
                box.AddItem(f->FieldName(), f);
        }
        break;
    case CDataSource: {
        box.Sorted = true;
        // The first item carries no source, so choosing it passes a null source to
        // BindDataSourceRow.
        box.AddItem(NoSourceItem);
        if (TDYNProject* project = ProjectOf(*this))
            for (int i = 0; i < project->DataSources.Count(); ++i)
                if (auto* s = dynamic_cast<TCloneDataSource*>(project->DataSources.Items(i)))
                    box.AddItem(s->Name, s);
        break;
    }
    case CBarCodeCheckSumMethode: addAll({QStringLiteral("None"), QStringLiteral("Modulo10")}); break;
    case CBarCodeTextTyp:
        addAll({QStringLiteral("bNone"), QStringLiteral("bCode"), QStringLiteral("bTyp"), QStringLiteral("bBoth")});
        break;
    case CBarCodeTyp:
        addAll(TBarcode::TypeNames()); // the stored type is the index in this list
        break;
    case CLanguage: {
        const std::vector<int> offered = OfferedLanguages();
        // The current item is the position, in the offered list, of the language now in use.
        for (size_t item = 0; item < offered.size(); ++item) {
            box.AddItem(LanguageNames[offered[item]]);
            if (LanguageIndexOf(offered[item]) == LanguageIndex)
                shown = static_cast<int>(item);
        }
        break;
    }
    case CFormel: addAll({Texts(258), Texts(125), Texts(126), Texts(127), Texts(128)}); break;
    case CZeitangabe:
        if (SumFieldRows::Fill(o, index, box))
            break; // a page counter's formats
        // A time row that the sum field rows did not fill gets the date part names.
        [[fallthrough]];
    case CDatumGruppieren1:
    case CDatumGruppieren:
        for (const QString& s : DatePartNames)
            box.AddItem(s);
        break;
    case CLinientyp: box.SetLineTypeItems({Texts(251), Texts(252), Texts(253), Texts(254), Texts(255)}); break;
    case CTextAusrichtungV:
        addAll({QStringLiteral("Top"), QStringLiteral("Center"), Texts(266)});
        // The alignment rows start on their first item, not on the object's current alignment.
        shown = 0;
        break;
    case CTextAusrichtungH:
        addAll({Texts(267), QStringLiteral("Center"), Texts(268)});
        shown = 0;
        break;
    case CScrollbars: addAll({QStringLiteral("None"), Texts(269), Texts(270), Texts(271)}); break;
    case Czoom:
        addAll({Texts(272), Texts(273)});
        // Only ZoomItems from index 2 onwards are added after the two texts, so from position 2 on
        // each list position equals its index in ZoomItems.
        for (size_t i = 2; i < ZoomItems.size(); ++i)
            box.AddItem(ZoomItems[i]);
        break;
    default:
        // Choose row / column and Active rows are filled by their kinds.
        SumFieldRows::Fill(o, index, box);
        break;
    }
    box.setCurrentIndex(shown);
}

void TObjectgenerator::RefillPictureDropDown()
{
    // Refilled only while the open list belongs to the picture row.
    if (OpenDropDown && OpenDropDown->Row && OpenDropDown->Row->Index == CPicture)
        FillDropDown(*OpenDropDown);
}

void TObjectgenerator::CloseDropDown()
{
    // OpenDropDown is cleared before anything else, so an exit event raised while the box hides
    // finds it no longer open and does not close it a second time.
    TObComboBox* box = OpenDropDown;
    OpenDropDown = nullptr;
    if (!box)
        return;
    // The row's Editor is cleared only if it still points at this box.
    if (box->Row && box->Row->Editor == box)
        box->Row->Editor = nullptr;
    box->Row = nullptr;
    // Callbacks are dropped so that the box does nothing between now and its deletion.
    box->OnChange = nullptr;
    box->OnExit = nullptr;
    box->hide();
    // Deleted later rather than at once, because this can run from inside the box's own exit
    // handler.
    box->deleteLater();
    if (CurrentGrid)
        CurrentGrid->update();
}

void TObjectgenerator::DropDownChanged(TObComboBox* box)
{
    // Changes are ignored while everything is locked, and from a box that is no longer the open
    // one or has lost its row; a valid change is recorded for its row.
    if (AllLocked || !box || box != OpenDropDown || !box->Row)
        return;
    RecordRow(*box->Row, [this, box] { ApplyDropDown(box); });
}

void TObjectgenerator::ApplyDropDown(TObComboBox* box)
{
    // The language is the designer's setting, not a change of the project.
    if (box->Row->Index != CLanguage)
        Modified = true;
    // i is -1 when no item is current; every case below checks it.
    const int i = box->currentIndex();
    TDynPanel* o = SelectedObject;
    if (GridRows::Choose(box->Row->Index, o, i))
        return;
    switch (box->Row->Index) {
    // Returns before RefreshValues, since BindDataSourceRow rebuilds the rows itself.
    case CDataSource: BindDataSourceRow(i); return;
    case CDataField: BindFieldRow(i); break;
    case CLanguage:
        // The position is checked against the offered list before it is translated into a language
        // index.
        if (const std::vector<int> offered = OfferedLanguages(); i >= 0 && i < int(offered.size()))
            LanguageIndex = LanguageIndexOf(offered[size_t(i)]);
        break;
    case CPicture:
        if (!o || i < 0)
            break;
        if (i == 0) {
            TFileDialogRequest request;
            request.Filter = PictureFilter;
            request.InitialDir = WorkDir;
            if (TDialogs::Get().OpenFile(request) && QFileInfo(request.FileName).isFile()) {
                // The chosen file is read first: one that is no picture the program shows is said
                // so, and the picture shown stays.
                TBilderList* pictures = ProjectContext().Pictures;
                // A file that cannot be loaded is reported; the break skips the refill below and
                // leaves the object's picture as it was.
                if (!pictures || !pictures->LoadPicture(request.FileName)) {
                    TDialogs::Get().MessageDlg(Texts(702).arg(request.FileName), TMsgDlgType::Error, mbOK);
                    break;
                }
                // A picture already shown is released first, so that the chosen one takes its place.
                if (o->Picture)
                    o->TogglePicture(QString());
                o->TogglePicture(request.FileName);
            }
        } else if (i == 1) {
            if (o->Picture)
                o->TogglePicture(QString());
        } else {
            AssignPicture(o, box->ItemAs<TBKImage>(i));
        }
        // The list is filled again while still open, so a newly added picture appears in it.
        if (OpenDropDown == box)
            FillDropDown(*box);
        break;
    case Czoom:
        // The item position is passed as the zoom value.
        if (TDynForm* f = FormOf(o); f && i >= 0)
            f->SetZoom(i);
        break;
    case CScrollbars:
        if (o && i >= 0)
            o->SetScrollBars(i);
        break;
    case CLinientyp:
        if (auto* g = dynamic_cast<TDynGraphik*>(o); g && i >= 0)
            g->SetLineType(i);
        break;
    case CTextAusrichtungV:
        // -1 leaves the other axis's alignment as it is.
        if (o && i >= 0)
            o->SetContentAlignment(i, -1);
        break;
    case CTextAusrichtungH:
        if (o && i >= 0)
            o->SetContentAlignment(-1, i);
        break;
    case CDatumGruppieren1:
        if (o && i >= 0)
            o->SetModeB(static_cast<quint8>(i));
        break;
    case CDatumGruppieren:
        if (o && i >= 0)
            o->SetModeA(static_cast<quint8>(i));
        break;
    case CZeitangabe:
        if (o && i >= 0) {
            o->SetModeA(static_cast<quint8>(i));
            o->Repaint();
        }
        break;
    default:
        // The sum field and barcode rows; Active rows, Grouping and Choose row / column belong
        // to kinds other units bring.
        if (SumFieldRows::Choose(o, box->Row->Index, *box, i) || ReportRows::Choose(o, box->Row->Index, *box, i))
            FillObjectCombo(); // a new function renames the field, a band renames the rows
        else
            BarcodeRows::Choose(o, box->Row->Index, i);
        break;
    }
    RefreshValues();
}

// ---- the data binding rows ----

void TObjectgenerator::TakeDataRows(TDynPanel* o)
{
    // set is a reference, so the object's set is edited in place: some kinds get a whole new set,
    // the others have rows added or removed.
    TPropertySet& set = o->PropertySet;
    switch (o->KindInfo.Code) {
    case kcNavigator: set &= ~MakePropertySet({84, 88, 90}); break;
    case kcReport: set = ReportTableSet() | MakePropertySet({88, 90}); break;
    case kcDBGrid: set |= MakePropertySet({84}); break;
    case kcDBForm: set |= MakePropertySet({11, 88, 90}); break;
    case kcDataSum: set = SumFieldSet() | MakePropertySet({88, 90}); break;
    case kcBarCode: set = PropertySets::Barcode(); break;
    default: set |= MakePropertySet({84, 88, 90}); break;
    }
}

void TObjectgenerator::BindDataSourceRow(int itemIndex)
{
    TDynPanel* o = SelectedObject;
    TObComboBox* box = OpenDropDown;
    // A bad index or a missing object or box changes nothing.
    if (!o || !box || itemIndex < 0 || itemIndex >= box->count())
        return;
    auto* source = box->ItemAs<TCloneDataSource>(itemIndex);
    TDYNProject* project = ProjectOf(*this);
    // A source no longer in the project is ignored.
    if (source && !(project && project->DataSources.Contains(source)))
        return; // the source left the project while the list was open
    // Choosing no source for an unbound object changes nothing and leaves Modified unset.
    if (!source && !o->DataSource)
        return;
    Modified = true;
    // Choosing the already bound source works as a toggle, so two identical choices bind and then
    // unbind.
    if (!source || source == o->DataSource) {
        // Choosing the bound source again (or none) unbinds the object.
        o->PropertySet &= ~DataRowsSet();
        source = nullptr;
    } else {
        TakeDataRows(o);
    }
    o->BindDataSource(source);
    // The rows are collected again and shown, since the data rows were added or removed above.
    o->CollectPropertyRows();
    PreviousObject = nullptr;
    ShowRows();
}

void TObjectgenerator::BindFieldRow(int itemIndex)
{
    TDynPanel* o = SelectedObject;
    TObComboBox* box = OpenDropDown;
    if (!o)
        return;
    // Without a data source the list is emptied, with signals blocked, and nothing is bound.
    if (!o->DataSource) {
        if (box) {
            const QSignalBlocker block(box);
            box->clear();
        }
        return;
    }
    if (!box || itemIndex < 0 || itemIndex >= box->count())
        return;
    Modified = true;
    // A data grid's choice is applied by its own kind.
    if (DataGridRows::Choose(o, *box, itemIndex))
        return;
    TField* item = box->ItemAs<TField>(itemIndex);
    // An item without a field, such as the leading entry, unbinds the field.
    o->BindField(item ? CurrentField(o, item, box->itemText(itemIndex)) : nullptr);
    Modified = true;
}

// ---- commit of an edit row ----

void TObjectgenerator::CommitValue(const QString& text)
{
    // Works only while the last click was on the value column of an edit row.
    if (!CurrentGrid || CurrentCol != 1)
        return;
    TObPanel* r = CurrentGrid->Objects(CurrentRow);
    if (!r || !r->IsEditRow())
        return;
    RepaintGrid(CurrentGrid);
    TDynPanel* o = SelectedObject;
    // Empty text or no selection commits nothing; only the handles are placed again.
    if (text.trimmed().isEmpty() || !o) {
        PlaceHandles();
        return;
    }
    const TTypedRange range = TypedRangeOf(r->Index, o);
    double v = 0.0;
    Int32 i = 0, p = 0;
    // Non-text rows must parse as a number; a failed parse warns and returns before RefreshValues,
    // so the typed text can be corrected.
    if (range.Unit != TTypedUnit::Text) {
        if (!ReadTypedNumber(text, v)) {
            TDialogs::Get().MessageDlg(Texts(570).arg(text.trimmed()), TMsgDlgType::Warning, mbOK);
            return;
        }
        // The number is limited to the row's range and turned into the integers i and p that
        // CommitRow uses.
        LimitTyped(range, text, v, i, p);
    }
    RecordRow(*r, [&] { CommitRow(*r, o, text, v, i, p); });
    RefreshValues();
    PlaceHandles();
}

void TObjectgenerator::CommitRow(const TObPanel& row, TDynPanel* o, const QString& text, double v, Int32 i, Int32 p)
{
    const bool isDBForm = o->KindInfo.Code == kcDBForm;
    auto* graphic = dynamic_cast<TDynGraphik*>(o);
    auto* richEdit = dynamic_cast<TDynRichEdit*>(o);
    TDYNProject* project = dynamic_cast<TDYNProject*>(o);
    // The grid and label rows come first; when either handles the row, Modified is set and the
    // switch is skipped.
    if (GridRows::Commit(row.Index, o, p) || LabelRows::Commit(row.Index, o, p)) {
        Modified = true;
        return;
    }
    switch (row.Index) {
    case CWorkDir:
        // The directory is stored absolute with a trailing slash, so "/home/x/data" becomes
        // "/home/x/data/" and the backup file name is built on it.
        if (project && DirectoryExists(text)) {
            QString dir = QFileInfo(text).absoluteFilePath();
            if (!dir.endsWith(u'/'))
                dir += u'/';
            project->ProjectWorkDir = dir;
            WorkDir = dir;
            BackupFileName = WorkDir + BackupName;
        }
        break;
    case CTitle: o->SetTitle(text); break;
    case CDatum:
        if (project) {
            QString dateText;
            if (DateTextFor(text, dateText))
                project->CreatedText = dateText;
        }
        break;
    // The four position rows do not move a DB form.
    case CtopEdit: if (!isDBForm) o->Setptop(p); break;
    case CleftEdit: if (!isDBForm) o->Setpleft(p); break;
    case CwidthEdit: if (!isDBForm) o->Setpwidth(p); break;
    case CheightEdit: if (!isDBForm) o->Setpheight(p); break;
    case CAbstandHorz: if (richEdit) richEdit->SetExtraA(p); break;
    case CAbstandVert: if (richEdit) richEdit->SetExtraB(p); break;
    case CBorder: o->SetBorderWidth(p); break;
    case CStrichstaerke: if (graphic) graphic->SetLineWidth(p); break;
    case CRaster:
        if (TDynForm* f = FormOf(o))
            f->SetGrid(p);
        break;
    case CLaenge: if (graphic) graphic->SetLength(p); break;
    case CRadius: if (graphic) graphic->SetRadius(p); break;
    // The angle, row and column counts take the integer i; the other number rows take p.
    case CWinkel: if (graphic) graphic->SetAngle(i); break;
    case CRows: o->SetRowCount(i); break;
    case CColumns: o->SetColCount(i); break;
    case CName:
        // A rename refills the object list so that it shows the new name.
        o->SetObjectName(text);
        FillObjectCombo();
        break;
    default:
        // The sum field, barcode, grid line and tab order rows belong to kinds other units bring.
        if (!SumFieldRows::Commit(o, row.Index, v, i))
            BarcodeRows::Commit(o, row.Index, text);
        break;
    }
    // Modified is set after every row kind, including cases whose guard skipped the change.
    Modified = true;
}
