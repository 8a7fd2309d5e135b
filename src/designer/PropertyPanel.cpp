// The property panel of the designer: the 97 rows, the three grids that list the rows of the
// selected object, building and showing them, their value texts and the painting of a cell. The
// three input paths are in PropertyInput.cpp.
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

// ---- what a row changes ----

TDynPanel* TObjectgenerator::RowTarget(int index) const
{
    // Gives the object whose change the undo history records for a row; nullptr means the row's
    // change runs without a history entry, as RecordRow shows.
    TDynPanel* o = SelectedObject;
    switch (index) {
    // The designer's own settings, the view and the files are no change of the project.
    case CAutosave:
    case CHilfEin:
    case CLinealEin:
    case CLanguage:
    case Csave:
    case CsaveAs:
    case CPreview:
    case Czoom:
        return nullptr;
    // The form rows act on the form of the selection.
    case CSeriendruck:
    case CHeader:
    case CFooter:
        return DBFormOf(o);
    case CRaster:
    case CRasterEin:
    case CGridEin:
        return FormOf(o);
    default:
        // With the designer itself selected (o == this) its own rows are not recorded either.
        return o == this ? nullptr : o;
    }
}

void TObjectgenerator::RecordRow(const TObPanel& row, const std::function<void()>& change)
{
    // With a target the change is handed to History->Change, labelled with the row's trimmed
    // caption; without one it runs directly.
    if (TDynPanel* target = RowTarget(row.Index))
        History->Change(target, row.Caption.trimmed(), change);
    else
        change();
}

// A modal window of the property rows: the designer's colour, no border icons, centred on the
// screen.
void PrepareRowWindow(QDialog& w, int width, int height)
{
    w.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, ToQColor(DesignerColor));
    w.setPalette(pal);
    // Without auto-fill the Window colour set on the palette would not be painted behind the
    // children.
    w.setAutoFillBackground(true);
    w.resize(width, height);
    // Centred on the screen: for a 1920-pixel-wide screen and a width of 400, x = (1920 - 400) / 2
    // = 760.
    w.move((TScreen::Width() - width) / 2, (TScreen::Height() - height) / 2);
}

// ---- building and freeing the rows ----

void TObjectgenerator::BuildPropertyRows()
{
    // Rows of an earlier build are deleted and the grids emptied first; the grids themselves are
    // kept and only created where a slot is still null.
    DestroyPropertyRows();
    for (int s = 0; s < 3; ++s) {
        // Without the tab widget, or with fewer than three pages, the grid is placed on the
        // designer itself.
        QWidget* sheet = PropertyPages && s < PropertyPages->count() ? PropertyPages->widget(s) : this;
        if (!PropertyGrids[size_t(s)]) {
            auto* grid = new TObStringGrid(sheet);
            if (sheet->layout())
                sheet->layout()->addWidget(grid);
            // The sheet number is captured so that a click tells CellClicked which of the three
            // grids it came from.
            grid->OnSelectCell = [this, s](int col, int row) { CellClicked(s, col, row); };
            grid->OnDrawCell = [this, grid](QPainter& p, int col, int row, const QRect& rect) {
                PaintCell(*grid, p, col, row, rect);
            };
            grid->OnKeyDown = [this](int key) {
                // Enter commits what the open editor holds; with the editor closed there is nothing
                // typed to commit.
                if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ValueEdit && ValueEdit->isVisible())
                    CommitValue(ValueEdit->text());
            };
            PropertyGrids[size_t(s)] = grid;
        }
    }
    // Widths, row height, font and colour are set once all three grids exist.
    ApplyGridMetrics();
    if (PropertyPages) {
        CurrentGrid = PropertyGrids[size_t(std::max(0, PropertyPages->currentIndex()))];
        // The dynamic property marks the tab widget as connected, so repeated builds do not add
        // another handler for each page change.
        if (!PropertyPages->property("kivoRowsHooked").toBool()) {
            PropertyPages->setProperty("kivoRowsHooked", true);
            connect(PropertyPages, &QTabWidget::currentChanged, this, [this](int index) {
                // Only the three pages that have grids are followed.
                if (index < 0 || index > 2)
                    return;
                CurrentGrid = PropertyGrids[size_t(index)];
                // A page change starts again at the value column of the first row.
                CurrentCol = 1;
                CurrentRow = 0;
            });
        }
    }
    // Rows[i] is made for table entry i, so a row's position equals its table index, which
    // RowByName relies on.
    Rows.reserve(PropertyTableCount);
    for (int i = 0; i < PropertyTableCount; ++i) {
        const int s = PropertyTable()[size_t(i)].SheetIndex();
        // A row is parented to the sheet that holds its grid, or to the designer when that grid is
        // missing.
        QWidget* sheet = PropertyGrids[size_t(s)] ? PropertyGrids[size_t(s)]->parentWidget() : this;
        auto* row = new TObPanel(this, i, sheet);
        Rows.push_back(row);
        GlobalPropertyRows().push_back(row);
    }
}

void TObjectgenerator::DestroyPropertyRows()
{
    // The drop-down is closed before the rows are deleted.
    CloseDropDown();
    for (TObStringGrid* g : PropertyGrids)
        if (g) {
            // One row with no object and Filled cleared, so PaintCell and GridsShow no longer
            // reach the rows deleted below.
            g->SetRowCount(1);
            g->SetObjects(0, nullptr);
            g->Filled = false;
        }
    for (TObPanel* row : Rows)
        delete row; // each leaves the process-wide list
    Rows.clear();
}

TObPanel* TObjectgenerator::RowByName(const QString& rowName) const
{
    const int i = PropertyRowIndex(rowName);
    // An unknown name (a negative index) or one past the built rows gives nullptr.
    return i >= 0 && i < int(Rows.size()) ? Rows[size_t(i)] : nullptr;
}

void TObjectgenerator::ApplyGridMetrics()
{
    for (TObStringGrid* g : PropertyGrids) {
        if (!g)
            continue;
        // The caption column takes what the value column leaves, less 6 pixels: TotalWidth 300 and
        // ValueWidth 120 give 174; the floor of 1 keeps both widths positive.
        g->ColWidths[0] = std::max(1, TotalWidth - ValueWidth - 6);
        g->ColWidths[1] = std::max(1, ValueWidth);
        g->DefaultRowHeight = std::max(1, LineHeight - 1);
        g->GridLineWidth = 1;
        g->setFont(font());
        QPalette pal = g->palette();
        pal.setColor(QPalette::Window, ToQColor(DesignerColor));
        g->setPalette(pal);
    }
    for (TObPanel* r : Rows)
        r->UpdateMetrics(TotalWidth, ValueWidth, LineHeight);
}

// ---- showing the rows of the selected object ----

void TObjectgenerator::ShowRows()
{
    // Nothing is done while the panel is hidden or locked, or when the selection is still the
    // object last shown.
    if (!Visible() || !RowsShown || PagesHidden || AllLocked || !SelectedObject || SelectedObject == PreviousObject)
        return;
    TDynPanel* o = SelectedObject;
    // An object with no rows clears the object combo, with its signals blocked so no selection
    // handler runs, and leaves the grids as they are.
    if (o->PropertySet.none()) {
        if (ObjectCombo) {
            const QSignalBlocker block(ObjectCombo);
            ObjectCombo->setCurrentIndex(-1);
        }
        return;
    }
    // ComboObjects runs parallel to the combo's entries, so the matching position is the combo
    // index.
    if (ObjectCombo)
        for (size_t i = 0; i < ComboObjects.size() && int(i) < ObjectCombo->count(); ++i)
            if (ComboObjects[i] == o) {
                const QSignalBlocker block(ObjectCombo);
                ObjectCombo->setCurrentIndex(int(i));
                break;
            }
    // An object made before the rows existed collects them now.
    if (o->PropertyRows.Count() == 0)
        o->CollectPropertyRows();
    // No previous object, or another set of rows, means the grids must be filled anew.
    const bool setChanged = !PreviousObject || PreviousObject->PropertySet != o->PropertySet;
    // While loading the grids are not rebuilt; the current ones are only repainted.
    if ((setChanged || !GridsShow(o)) && !Loading) {
        RebuildGrids(o);
        return;
    }
    // The same rows for another object: an edit or a list begun for the previous one ends here.
    CloseDropDown();
    RepaintGrid(CurrentGrid);
    RefreshValues();
}

bool TObjectgenerator::GridsShow(const TDynPanel* o) const
{
    // Expected next grid row per sheet; it starts at 1 because row 0 is the header row that
    // RebuildGrids sets to height 0.
    std::array<int, 3> next{1, 1, 1};
    for (TPropertyRowBase* b : o->PropertyRows.Rows()) {
        auto* r = dynamic_cast<TObPanel*>(b);
        if (!r)
            continue;
        TObStringGrid* g = PropertyGrids[size_t(r->Sheet)];
        // Each row of the object must sit at the next row of its sheet's grid, in the object's
        // order.
        if (!g || !g->Filled || g->Objects(next[size_t(r->Sheet)]++) != r)
            return false;
    }
    // No grid may hold extra rows: five rows on sheet 0 and two on sheet 1 need row counts of 6, 3
    // and 1.
    for (int s = 0; s < 3; ++s)
        if (PropertyGrids[size_t(s)] && PropertyGrids[size_t(s)]->RowCount() != next[size_t(s)])
            return false;
    return true;
}

void TObjectgenerator::RebuildGrids(TDynPanel* o)
{
    // The grids are emptied as in DestroyPropertyRows, but the rows themselves are kept.
    CloseDropDown();
    if (ValueEdit)
        ValueEdit->hide();
    ApplyGridMetrics();
    for (TObStringGrid* g : PropertyGrids)
        if (g) {
            g->SetRowCount(1);
            g->SetObjects(0, nullptr);
            g->Filled = false;
        }
    // BlankWidth is what RowValueText's first estimate of the padding blanks divides by.
    if (PropertyGrids[0])
        // Rounded up: a blank's true width need not be a whole number of pixels.
        BlankWidth = std::max(1, int(std::ceil(QFontMetricsF(PropertyGrids[0]->font()).horizontalAdvance(u' '))));
    // The tab widget stays hidden while the grids are filled and is shown again at the end.
    if (PropertyPages)
        PropertyPages->hide();
    // Each row is appended at its grid's current row count, so the grids keep the object's order,
    // the order GridsShow checks.
    for (TPropertyRowBase* b : o->PropertyRows.Rows()) {
        auto* r = dynamic_cast<TObPanel*>(b);
        TObStringGrid* g = r ? PropertyGrids[size_t(r->Sheet)] : nullptr;
        if (!g)
            continue;
        const int n = g->RowCount();
        g->SetRowCount(n + 1);
        g->SetObjects(n, r);
        // GridRow and Top record where the row now sits in its grid.
        r->GridRow = n;
        r->Top = g->CellRect(1, n).top();
        r->UpdateMetrics(TotalWidth, ValueWidth, LineHeight);
    }
    for (TObStringGrid* g : PropertyGrids)
        if (g) {
            // Row 0 gets height 0, so the header row is not seen.
            g->SetRowHeight(0, 0);
            g->Filled = true;
            g->update();
        }
    RowsHeight = PropertyGrids[0] ? PropertyGrids[0]->RowsHeight() : 0;
    // CurrentRow is pulled back so it never points past the last row of the current grid.
    if (CurrentGrid)
        CurrentRow = std::min(CurrentRow, CurrentGrid->RowCount() - 1);
    if (PropertyPages) {
        PropertyPages->show();
        if (QWidget* page = PropertyPages->currentWidget())
            page->show();
    }
}

void TObjectgenerator::RefreshValues()
{
    for (TObStringGrid* g : PropertyGrids)
        if (g)
            g->update();
}

void TObjectgenerator::RepaintGrid(TObStringGrid* grid)
{
    if (ValueEdit)
        ValueEdit->hide();
    if (grid)
        grid->update();
}

// ---- value texts ----

QString TObjectgenerator::RowRawValue(const TObPanel& row, bool& number) const
{
    // number tells RowValueText to pad the text to the right edge.
    number = false;
    TDynPanel* o = SelectedObject;
    if (!o)
        return {};
    const bool hasSource = o->DataSource != nullptr;
    // Data rows of an object without a data source stay empty, except the data source row, which
    // shows NoSourceText.
    if (IsDataRow(row.Index) && !hasSource)
        return row.Index == CDataSource ? NoSourceText : QString();
    // The row groups kept in other units are asked first; the first that knows the row gives the
    // text and the number flag.
    if (QString text; SumFieldRows::Value(o, row.Index, text, number) || BarcodeRows::Value(o, row.Index, text, number)
                      || ReportRows::Value(o, row.Index, text, number))
        return text;
    auto* graphic = dynamic_cast<TDynGraphik*>(o);
    auto* project = dynamic_cast<TDYNProject*>(o);
    auto* form = dynamic_cast<TDynForm*>(o);
    auto* dbForm = dynamic_cast<TDynDBForm*>(o);
    // A zoom factor that is not positive counts as 1, so the radius and length divisions below
    // never divide by zero.
    const double zoom = ZoomFactor > 0 ? ZoomFactor : 1.0;
    auto length = [&number](double pixels) {
        number = true;
        return LengthText(pixels);
    };
    auto integer = [&number](double value) {
        number = true;
        return QString::number(RoundHalfEven(value));
    };
    if (const std::optional<QString> value = GridRows::Value(row.Index, o, number))
        return *value;
    if (const std::optional<QString> value = LabelRows::Value(row.Index, o, number))
        return *value;
    switch (row.Index) {
    case CSeriendruck:
        if (TDynDBForm* f = DBFormOf(o))
            return BoolText(f->SerialPrint);
        return {};
    case CDatumGruppieren1: return DatePartName(o->ModeB());
    case CDatumGruppieren:
    case CZeitangabe: return DatePartName(o->ModeA());
    // DataSource is set here: data rows of an object without one returned above.
    case CFilter: return o->DataSource->DataSet ? o->DataSource->DataSet->Filter() : QString();
    case CTextvisible: return BoolText(o->ShowContent);
    case CDataSource: return o->DataSourceName;
    case CDataField: return o->FieldName;
    case CDatum: return project ? project->CreatedText : QString();
    case CName: return o->Name;
    case CsaveAs:
    case Csave: return o->Title;
    case CPicturesave: return project ? BoolText(project->EmbedPictures) : QString();
    case CWorkDir: return project ? project->ProjectWorkDir : QString();
    case CAutosave: return BoolText(AutosaveOn);
    case Czentriert: return BoolText(o->Centered);
    case Cminheightwidth:
        // Shown as true only while the object's width and height both equal its preferred size.
        return o->Content ? BoolText(o->Width() == o->PreferredWidth && o->Height() == o->PreferredHeight) : QString();
    case CTextAusrichtungV: return AlignName(VAlignNames, o->VAlign);
    case CTextAusrichtungH: return AlignName(HAlignNames, o->HAlign);
    case CTitleFont: return FontText(o->TitleFont, o->TitleFontSize);
    case CFont: return FontText(o->Font(), o->LogicalFontSize);
    case CAutosize: return BoolText(o->Autosize);
    case CReadOnly: return BoolText(o->ReadOnly);
    case CRaster: return form ? length(form->GridLogical) : QString();
    case CRasterEin: return form ? BoolText(form->SnapToGrid) : QString();
    case CGridEin: return form ? BoolText(form->ShowGrid) : QString();
    case CHilfEin: return BoolText(HelpLinesVisible);
    case CLinealEin: return BoolText(RulersVisible);
    case CHeader: return dbForm ? BoolText(dbForm->HeaderOn) : QString();
    case CFooter: return dbForm ? BoolText(dbForm->FooterOn) : QString();
    case CfirstPage: return BoolText(o->FirstPage);
    case Ctransparent: return BoolText(o->Transparent);
    case CBorder: return length(o->BorderWidth);
    case CStrichstaerke: return graphic ? length(graphic->LineWidth) : QString();
    case CDoubleBorder: return BoolText(o->DoubleBorder);
    case CVisible: return BoolText(o->IsShown());
    case CRadius: return graphic ? length(graphic->Radius / zoom) : QString();
    case CLaenge: return graphic ? length(graphic->Length / zoom) : QString();
    case CWinkel: return graphic ? integer(graphic->Angle) : QString();
    case CheightEdit: return length(o->pheight);
    case CwidthEdit: return length(o->pwidth);
    case CtopEdit: return length(o->ptop);
    case CleftEdit: return length(o->pleft);
    case Czoom: return form ? integer(form->ZoomPercent) : QString();
    case Cfixieren: return BoolText(o->Locked());
    default: return {};
    }
}

QString TObjectgenerator::RowValueText(const TObPanel& row) const
{
    bool number = false;
    const QString value = RowRawValue(row, number);
    // Empty texts and NoSourceText are never padded.
    if (value.isEmpty() || value == NoSourceText)
        return value;
    const QFontMetrics fm(PropertyGrids[0] ? PropertyGrids[0]->font() : font());
    // The value text ends 12 pixels inside the value column.
    const int right = ValueWidth - 12;
    const int width = fm.horizontalAdvance(value);
    // A number is padded even when too wide, where the count then comes out as 0; other text is
    // padded only while it fits.
    if (!number && width >= right)
        return value;
    // The estimate from the width of one blank; a font's blanks need not add up to whole pixels,
    // so the prefixed text is measured and the count corrected until it fits the column.
    const int last = int(SpaceStrings.size()) - 1;
    // With right 108, a text 40 pixels wide and BlankWidth 4, the estimate is 17 blanks; the loops
    // below then lower or raise it to the largest count that fits, within SpaceStrings.
    int blanks = std::clamp((right - width) / std::max(1, BlankWidth), 0, last);
    const auto fits = [&](int n) { return fm.horizontalAdvance(SpaceStrings[size_t(n)] + value) <= right; };
    while (blanks > 0 && !fits(blanks))
        --blanks;
    while (blanks < last && fits(blanks + 1))
        ++blanks;
    return SpaceStrings[size_t(blanks)] + value;
}

// ---- painting a cell ----

void TObjectgenerator::PaintCell(TObStringGrid& grid, QPainter& p, int col, int row, const QRect& rect)
{
    // Nothing is painted while loading.
    if (Loading)
        return;
    TObPanel* r = grid.Objects(row);
    const int textY = rect.top() + 1;
    p.setFont(grid.font());
    // Only the value column of a filled grid, on a row holding a property row, shows a value;
    // everything else shows a caption cell.
    if (col == 1 && grid.Filled && r) {
        p.fillRect(rect, Qt::white);
        QColor pen = Qt::black;
        TDynPanel* o = SelectedObject;
        if (o) {
            switch (r->Index) {
            case CFont: pen = ToQColor(o->Font().Color); break;
            case CTitleFont: pen = ToQColor(o->TitleFont.Color); break;
            // The colour rows fill the cell with the colour itself, the designer's own colour when
            // the designer is selected; the value text, if any, is drawn over it.
            case CColor: p.fillRect(rect, ToQColor(o == this ? DesignerColor : o->BackColor)); break;
            case CBorderColor: p.fillRect(rect, ToQColor(o->BorderColor)); break;
            case CBrushStyleImage: TBrushStyleImage::PaintSample(p, rect, *o); break;
            case CBorderImage: TBorderImage::PaintSample(p, rect, *o); break;
            case CPositionImage: TPositionImage::PaintSample(p, rect, *o); break;
            default: break;
            }
        }
        const QString text = RowValueText(*r);
        if (!text.isEmpty()) {
            p.setPen(pen);
            p.drawText(QRect(rect.left() + 2, textY, rect.width() - 2, rect.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        }
    } else {
        // Caption column, header row and unfilled grids get the designer's colour; a caption is
        // drawn only when the grid row holds a property row.
        p.fillRect(rect, ToQColor(DesignerColor));
        if (r) {
            p.setPen(Qt::black);
            p.drawText(QRect(rect.left() + 2, textY, rect.width() - 2, rect.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, r->ShortCaption);
        }
    }
}
