// The property panel of the designer: the 97 rows, the three grids that list the rows of the
// selected object, the value texts and the three input paths (a click on a value cell, Enter in
// the value editor, a choice in a drop-down), and the data binding rows.
#include "content/DynGraphik.h"
#include "content/DynLabel.h"
#include "content/Header.h"
#include "data/CloneTable.h"
#include "designer/BarcodeRows.h"
#include "designer/DataGridRows.h"
#include "designer/BorderImage.h"
#include "designer/BrushStyleImage.h"
#include "designer/ObComboBox.h"
#include "designer/ObPanel.h"
#include "designer/Objectgenerator.h"
#include "designer/PickerWindow.h"
#include "designer/PositionImage.h"
#include "designer/PropertyTable.h"
#include "designer/ReportRows.h"
#include "designer/SumFieldRows.h"
#include "grids/DynStrGrid.h"
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "designer/UndoHistory.h"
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

namespace {

const QString NoSourceText = QStringLiteral("  ---------------------");
const QString NoSourceItem = QStringLiteral(" None");
const QString PictureFilter =
    QStringLiteral("All (*.bmp;*.jpg)|*.bmp;*.jpg|Bitmaps (*.bmp)|*.bmp|Jpeg  (*.jpg)|*.jpg");
const QString BackupName = QStringLiteral("tmpBackUp.~~KVR");

// Standard sets of the kinds whose classes live in other units: the Database row puts them back
// when such an object is bound.
TPropertySet ReportTableSet()
{
    return PropertySets::Report();
}
TPropertySet SumFieldSet()
{
    return MakePropertySet({3, 4, 5, 6, 23, 24, 25, 26, 27, 28, 30, 31, 33, 34, 70, 71, 72, 73, 74, 79, 83, 84, 85, 88, 90,
                            105, 106, 107, 108, 111});
}
// The rows of a bound object that go with its data source.
TPropertySet DataRowsSet()
{
    return MakePropertySet({11, 79, 83, 84, 88, 90, 93, 96, 105, 106, 107, 108, 110, 111});
}

bool IsDataRow(int index)
{
    switch (index) {
    case CFilter: case CGroup: case CDatumGruppieren1: case CDatumGruppieren: case CZeitangabe:
    case CDataSource: case CDataField: case CDataFieldV: case CDBSumKind:
        return true;
    default:
        return false;
    }
}


TDYNProject* ProjectOf(const TObjectgenerator& d)
{
    return d.Project ? d.Project : TDYNProject::Current();
}

// The form a form row acts on: the selected form, else the current form.
TDynForm* FormOf(TDynPanel* o)
{
    if (auto* f = dynamic_cast<TDynForm*>(o))
        return f;
    return CurrentForm;
}

TDynDBForm* DBFormOf(TDynPanel* o)
{
    if (auto* f = dynamic_cast<TDynDBForm*>(o))
        return f;
    return CurrentForm;
}

double MillimetresPerPixelBase()
{
    if (FormPixelsPerMmX > 0)
        return FormPixelsPerMmX;
    if (PixelsPerMmX > 0)
        return PixelsPerMmX;
    return TScreen::PixelsPerInch() / 25.4;
}

// A length in logical pixels as millimetres with one decimal ("%6.1f").
QString LengthText(double pixels)
{
    const double mm = RoundHalfEven(pixels * 10.0 / MillimetresPerPixelBase()) / 10.0;
    QString s = QString::asprintf("%6.1f", mm);
    s.replace(u'.', FormatSettings().DecimalSeparator);
    return s;
}

QString FontText(const TFont& font, int logicalSize)
{
    return font.Name + QStringLiteral(" / ") + QString::number(logicalSize > 0 ? logicalSize : font.Size());
}

QString AlignName(const std::array<QString, 3>& names, int value)
{
    return names[value == 0 ? 0 : value == 2 ? 2 : 1];
}

QString DatePartName(int value)
{
    return value >= 0 && value < int(DatePartNames.size()) ? DatePartNames[size_t(value)] : QString();
}

TFont FontFromDialog(const QFont& qf, TColor color, const TFont& base)
{
    TFont f = base;
    f.Name = qf.family();
    int size = qf.pointSize();
    if (size <= 0)
        size = static_cast<int>(std::lround(qf.pointSizeF()));
    if (size > 0)
        f.SetSize(size);
    f.Bold = qf.bold();
    f.Italic = qf.italic();
    f.Underline = qf.underline();
    f.StrikeOut = qf.strikeOut();
    f.Color = color;
    return f;
}

// Date and time texts as the user types them, in the short date format or close to it.
QStringList DatePatterns()
{
    const QString f = FormatSettings().ShortDateFormat;
    QString loose = f;
    loose.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    QStringList out{f, loose, QStringLiteral("yyyy-MM-dd")};
    out.removeDuplicates();
    return out;
}

QStringList TimePatterns()
{
    QStringList out{FormatSettings().LongTimeFormat, QStringLiteral("h:mm:ss"), QStringLiteral("h:mm")};
    out.removeDuplicates();
    return out;
}

// The project's date text for a typed text; false when the text is neither a date nor a time.
bool DateTextFor(const QString& typed, QString& result)
{
    const QString text = typed.simplified();
    const TFormatSettings& fs = FormatSettings();
    for (const QString& d : DatePatterns())
        for (const QString& t : TimePatterns()) {
            const QDateTime dt = QDateTime::fromString(text, d + u' ' + t);
            if (dt.isValid()) {
                result = dt.toString(fs.ShortDateFormat + u' ' + fs.LongTimeFormat);
                return true;
            }
        }
    for (const QString& d : DatePatterns()) {
        const QDate date = QDate::fromString(text, d);
        if (date.isValid()) {
            result = date.toString(fs.ShortDateFormat);
            return true;
        }
    }
    for (const QString& t : TimePatterns()) {
        const QTime time = QTime::fromString(text, t);
        if (time.isValid()) {
            result = time.toString(fs.LongTimeFormat);
            return true;
        }
    }
    return false;
}

// The languages the program offers: the entries of LanguageNames that name one (English only,
// as long as no other texts exist).
std::vector<int> OfferedLanguages()
{
    std::vector<int> out;
    for (int k = 0; k < 6; ++k)
        if (!LanguageNames[k].isEmpty())
            out.push_back(k);
    return out;
}

// The language number of LanguageNames[k]: the program starts with 1, its English.
int LanguageIndexOf(int k)
{
    return k + 1;
}

// ---- numbers typed into edit rows ----

enum class TTypedUnit { Text, Millimetres, Whole, Real };

// What an edit row takes: text, or a number within Min..Max (logical pixels for lengths typed in
// millimetres).
struct TTypedRange {
    TTypedUnit Unit = TTypedUnit::Text;
    double Min = 0.0, Max = 0.0;
};

// A typed number: blanks around it, an optional sign, digits with at most one ',' or '.' as the
// decimal separator, and an optional "mm" after it. Anything else is not a number.
bool ReadTypedNumber(const QString& typed, double& value)
{
    QString t = typed.trimmed();
    if (t.endsWith(QStringLiteral("mm"), Qt::CaseInsensitive))
        t = t.left(t.size() - 2).trimmed();
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    if (!number.match(t).hasMatch())
        return false;
    t.replace(u',', u'.');
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// The room of an object in its container: the logical size of the container, or none (0).
QSize RoomOf(const TDynPanel* o)
{
    const TDynPanel* c = o->ContainerObject();
    return c ? QSize(c->pwidth, c->pheight) : QSize();
}

// The range of an edit row for the object. Positions and sizes keep the object inside its
// container (the page, for an object on the form); values below one pixel are not taken (the
// object ignores them); the grid step lies between 2 pixels and half the form's width; other
// lengths between 0 and the page's larger side.
TTypedRange TypedRangeOf(int row, const TDynPanel* o)
{
    constexpr double Unlimited = 1.0e6;
    const TDynForm* form = dynamic_cast<const TDynForm*>(o);
    // A form is the page itself (and takes no typed position or size).
    const QSize room = form ? QSize() : RoomOf(o);
    const auto limit = [](int roomSide, int used) {
        return roomSide > 0 ? double(std::max(1, roomSide - used)) : Unlimited;
    };
    if (!form)
        form = CurrentForm;
    const double page = form ? std::max(form->pwidth, form->pheight) : Unlimited;
    switch (row) {
    case CleftEdit: return {TTypedUnit::Millimetres, 1, limit(room.width(), o->pwidth)};
    case CtopEdit: return {TTypedUnit::Millimetres, 1, limit(room.height(), o->pheight)};
    case CwidthEdit: return {TTypedUnit::Millimetres, 1, limit(room.width(), o->pleft)};
    case CheightEdit: return {TTypedUnit::Millimetres, 1, limit(room.height(), o->ptop)};
    case CRaster: return {TTypedUnit::Millimetres, 2, form ? std::max(2.0, std::ceil(form->pwidth / 2.0) - 1) : Unlimited};
    case CAbstandHorz:
    case CAbstandVert:
    case CBorder:
    case CStrichstaerke:
    case CLaenge:
    case CRadius:
    case CRowLinewidth:
    case CColLinewidth: return {TTypedUnit::Millimetres, 0, page};
    case CWinkel: return {TTypedUnit::Whole, 0, 360};
    case CRows:
    case CColumns:
    case CTaborder:
    case CvorKomma:
    case CnachKomma: return {TTypedUnit::Whole, 0, 100000};
    // Modul and Ratio are checked by the barcode's own rows, which name the barcode's limits.
    case CProzentwert:
    case CBarCodeWinkel: return {TTypedUnit::Real, -Unlimited, Unlimited};
    default: return {};
    }
}

// A value of a range as the rows show it.
QString RangeValueText(const TTypedRange& range, double value)
{
    switch (range.Unit) {
    case TTypedUnit::Millimetres: return LengthText(value).trimmed() + QStringLiteral(" mm");
    case TTypedUnit::Whole: return QString::number(std::llround(value));
    default: return FloatToStr(value);
    }
}

// Brings a typed number v into its row's range and gives the row's whole number i and the
// length in pixels p. A number outside the range takes the nearest end, and a message says so.
void LimitTyped(const TTypedRange& range, const QString& typed, double& v, Int32& i, Int32& p)
{
    const double asTyped = range.Unit == TTypedUnit::Millimetres ? std::round(PixelsPerMmY * v)
                           : range.Unit == TTypedUnit::Whole      ? std::round(v)
                                                                 : v;
    const double taken = std::clamp(asTyped, range.Min, range.Max);
    if (taken != asTyped)
        TDialogs::Get().MessageDlg(Texts(571).arg(typed.trimmed(), RangeValueText(range, range.Min),
                                                  RangeValueText(range, range.Max), RangeValueText(range, taken)),
                                   TMsgDlgType::Information, mbOK);
    if (range.Unit == TTypedUnit::Millimetres) {
        p = static_cast<Int32>(taken);
        v = PixelsPerMmY > 0 ? taken / PixelsPerMmY : 0.0;
    } else {
        v = taken;
    }
    i = static_cast<Int32>(std::clamp(std::round(v), -2.0e9, 2.0e9));
}



// Assigns an entry of the project's picture list to the object, counting the use.
void AssignPicture(TDynPanel* o, TBKImage* entry)
{
    TBilderList* list = ProjectContext().Pictures;
    if (!o || !entry || !list || !list->Contains(entry) || o->Picture == entry)
        return;
    if (o->Picture)
        o->TogglePicture(QString());
    o->Picture = entry;
    ++entry->UseCount;
    o->PictureFile = entry->FileName;
    if (o->KindInfo.Code != kcDBForm && entry->Width() > 0 && entry->Height() > 0) {
        o->AspectRatio = entry->Height() < o->Width() ? double(entry->Height()) / entry->Width()
                                                      : double(entry->Width()) / entry->Height();
        if (o->KeepAspect)
            o->SetHeight(2 * o->BorderPixels + RoundHalfEven((o->Width() - 2 * o->BorderPixels) * o->AspectRatio));
    }
    o->UpdateLayout();
}

// A field of the object's dataset: the item's field while the dataset still has it, else the
// field of the item's name.
TField* CurrentField(TDynPanel* o, TField* item, const QString& name)
{
    if (!o->DataSource || !o->DataSource->DataSet)
        return nullptr;
    TDataSet* ds = o->DataSource->DataSet;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i) == item)
            return item;
    return ds->FindField(name);
}

// ---- the rows of the string grid, its column and row panels and its cells ----

// The grid of a grid or of one of its column and row panels.
TDynStrGrid* GridOf(TDynPanel* o)
{
    if (auto* grid = dynamic_cast<TDynStrGrid*>(o))
        return grid;
    if (auto* panel = dynamic_cast<TRoWColPanel*>(o))
        return panel->Grid();
    return nullptr;
}

// The object as a cell of a string grid, or nil.
TDynRichEdit* GridCellOf(TDynPanel* o)
{
    auto* cell = dynamic_cast<TDynRichEdit*>(o);
    return cell && cell->IsGridCell && dynamic_cast<TDynStrGrid*>(cell->Host) ? cell : nullptr;
}

// The value of a grid row; nullopt for every other row. Lengths set number.
std::optional<QString> GridRowValue(int index, TDynPanel* o, bool& number)
{
    TDynStrGrid* grid = GridOf(o);
    TDynRichEdit* cell = GridCellOf(o);
    switch (index) {
    case CColumns:
    case CRows:
        if (!grid)
            return std::nullopt;
        number = true;
        return QString::number(index == CColumns ? grid->Columns : grid->Rows);
    case CRowLinewidth:
    case CColLinewidth:
        if (!grid)
            return QString();
        number = true;
        return LengthText((index == CRowLinewidth ? grid->RowRuler : grid->ColumnRuler)->pGridLinewidth);
    case CCelle: return cell ? BoolText(!cell->WidthChanged) : QString();
    default: return std::nullopt;
    }
}

// A click on a grid row; false for every other row.
bool GridRowClick(int index, TDynPanel* o)
{
    auto* panel = dynamic_cast<TRoWColPanel*>(o);
    switch (index) {
    case CselIns:
        if (TDynStrGrid* grid = panel ? panel->Grid() : nullptr)
            grid->InsertRowOrCol();
        return true;
    case Cseldel:
        if (panel)
            panel->DeleteLine();
        return true;
    case CCelle:
        // A cell fixed in its cell takes its column's width; a loose one keeps its own.
        if (TDynRichEdit* cell = GridCellOf(o)) {
            cell->WidthChanged = !cell->WidthChanged;
            cell->Host->UpdateLayout();
            cell->UpdateLayout();
        }
        return true;
    default:
        return false;
    }
}

// A typed value of a grid row (p in logical pixels); false for every other row.
bool GridRowCommit(int index, TDynPanel* o, Int32 p)
{
    switch (index) {
    case CRowLinewidth:
    case CColLinewidth:
        if (TDynStrGrid* grid = GridOf(o))
            index == CRowLinewidth ? grid->SetRowLineWidth(p) : grid->SetColLineWidth(p);
        return true;
    case CwidthEdit:
        // A cell given a width keeps it.
        if (TDynRichEdit* cell = GridCellOf(o)) {
            if (p >= 1 && !cell->Locked()) {
                cell->pwidth = p;
                cell->WidthChanged = true;
                cell->Host->UpdateLayout();
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The items of Choose row and Choose column: the grid's row (column) panels by name.
bool FillGridDropDown(int index, TDynPanel* o, TObComboBox& box)
{
    if (index != CRowsel && index != CColsel)
        return false;
    if (TDynStrGrid* grid = GridOf(o)) {
        const bool rows = index == CRowsel;
        for (int i = 0; i < (rows ? grid->Rows : grid->Columns); ++i)
            if (TRoWColPanel* panel = rows ? grid->RowPanel(i) : grid->ColumnPanel(i))
                box.AddItem(panel->Name, panel);
    }
    return true;
}

// A choice in Choose row or Choose column: that row (column) is selected.
bool ChooseGridLine(int index, TDynPanel* o, int item)
{
    if (index != CRowsel && index != CColsel)
        return false;
    if (TDynStrGrid* grid = dynamic_cast<TDynStrGrid*>(o); grid && item >= 0)
        index == CRowsel ? grid->SelectRow(item) : grid->SelectCol(item);
    return true;
}

} // namespace

// ---- what a row changes ----

TDynPanel* TObjectgenerator::RowTarget(int index) const
{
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
        return o == this ? nullptr : o;
    }
}

void TObjectgenerator::RecordRow(const TObPanel& row, const std::function<void()>& change)
{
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
    w.setAutoFillBackground(true);
    w.resize(width, height);
    w.move((TScreen::Width() - width) / 2, (TScreen::Height() - height) / 2);
}

// ---- building and freeing the rows ----

void TObjectgenerator::BuildPropertyRows()
{
    DestroyPropertyRows();
    for (int s = 0; s < 3; ++s) {
        QWidget* sheet = PropertyPages && s < PropertyPages->count() ? PropertyPages->widget(s) : this;
        if (!PropertyGrids[size_t(s)]) {
            auto* grid = new TObStringGrid(sheet);
            if (sheet->layout())
                sheet->layout()->addWidget(grid);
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
    ApplyGridMetrics();
    if (PropertyPages) {
        CurrentGrid = PropertyGrids[size_t(std::max(0, PropertyPages->currentIndex()))];
        if (!PropertyPages->property("kivoRowsHooked").toBool()) {
            PropertyPages->setProperty("kivoRowsHooked", true);
            connect(PropertyPages, &QTabWidget::currentChanged, this, [this](int index) {
                if (index < 0 || index > 2)
                    return;
                CurrentGrid = PropertyGrids[size_t(index)];
                CurrentCol = 1;
                CurrentRow = 0;
            });
        }
    }
    Rows.reserve(PropertyTableCount);
    for (int i = 0; i < PropertyTableCount; ++i) {
        const int s = PropertyTable()[size_t(i)].SheetIndex();
        QWidget* sheet = PropertyGrids[size_t(s)] ? PropertyGrids[size_t(s)]->parentWidget() : this;
        auto* row = new TObPanel(this, i, sheet);
        Rows.push_back(row);
        GlobalPropertyRows().push_back(row);
    }
}

void TObjectgenerator::DestroyPropertyRows()
{
    CloseDropDown();
    for (TObStringGrid* g : PropertyGrids)
        if (g) {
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
    return i >= 0 && i < int(Rows.size()) ? Rows[size_t(i)] : nullptr;
}

void TObjectgenerator::ApplyGridMetrics()
{
    for (TObStringGrid* g : PropertyGrids) {
        if (!g)
            continue;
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
    if (!Visible() || !RowsShown || PagesHidden || AllLocked || !SelectedObject || SelectedObject == PreviousObject)
        return;
    TDynPanel* o = SelectedObject;
    if (o->PropertySet.none()) {
        if (ObjectCombo) {
            const QSignalBlocker block(ObjectCombo);
            ObjectCombo->setCurrentIndex(-1);
        }
        return;
    }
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
    const bool setChanged = !PreviousObject || PreviousObject->PropertySet != o->PropertySet;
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
    std::array<int, 3> next{1, 1, 1};
    for (TPropertyRowBase* b : o->PropertyRows.Rows()) {
        auto* r = dynamic_cast<TObPanel*>(b);
        if (!r)
            continue;
        TObStringGrid* g = PropertyGrids[size_t(r->Sheet)];
        if (!g || !g->Filled || g->Objects(next[size_t(r->Sheet)]++) != r)
            return false;
    }
    for (int s = 0; s < 3; ++s)
        if (PropertyGrids[size_t(s)] && PropertyGrids[size_t(s)]->RowCount() != next[size_t(s)])
            return false;
    return true;
}

void TObjectgenerator::RebuildGrids(TDynPanel* o)
{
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
    if (PropertyGrids[0])
        // Rounded up: a blank's true width need not be a whole number of pixels.
        BlankWidth = std::max(1, int(std::ceil(QFontMetricsF(PropertyGrids[0]->font()).horizontalAdvance(u' '))));
    if (PropertyPages)
        PropertyPages->hide();
    for (TPropertyRowBase* b : o->PropertyRows.Rows()) {
        auto* r = dynamic_cast<TObPanel*>(b);
        TObStringGrid* g = r ? PropertyGrids[size_t(r->Sheet)] : nullptr;
        if (!g)
            continue;
        const int n = g->RowCount();
        g->SetRowCount(n + 1);
        g->SetObjects(n, r);
        r->GridRow = n;
        r->Top = g->CellRect(1, n).top();
        r->UpdateMetrics(TotalWidth, ValueWidth, LineHeight);
    }
    for (TObStringGrid* g : PropertyGrids)
        if (g) {
            g->SetRowHeight(0, 0);
            g->Filled = true;
            g->update();
        }
    RowsHeight = PropertyGrids[0] ? PropertyGrids[0]->RowsHeight() : 0;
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
    number = false;
    TDynPanel* o = SelectedObject;
    if (!o)
        return {};
    const bool hasSource = o->DataSource != nullptr;
    if (IsDataRow(row.Index) && !hasSource)
        return row.Index == CDataSource ? NoSourceText : QString();
    if (QString text; SumFieldRows::Value(o, row.Index, text, number) || BarcodeRows::Value(o, row.Index, text, number)
                      || ReportRows::Value(o, row.Index, text, number))
        return text;
    auto* graphic = dynamic_cast<TDynGraphik*>(o);
    auto* project = dynamic_cast<TDYNProject*>(o);
    auto* form = dynamic_cast<TDynForm*>(o);
    auto* dbForm = dynamic_cast<TDynDBForm*>(o);
    const double zoom = ZoomFactor > 0 ? ZoomFactor : 1.0;
    auto length = [&number](double pixels) {
        number = true;
        return LengthText(pixels);
    };
    auto integer = [&number](double value) {
        number = true;
        return QString::number(RoundHalfEven(value));
    };
    if (const std::optional<QString> value = GridRowValue(row.Index, o, number))
        return *value;
    switch (row.Index) {
    case CSeriendruck:
        if (TDynDBForm* f = DBFormOf(o))
            return BoolText(f->SerialPrint);
        return {};
    case CDatumGruppieren1: return DatePartName(o->ModeB());
    case CDatumGruppieren:
    case CZeitangabe: return DatePartName(o->ModeA());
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
    if (value.isEmpty() || value == NoSourceText)
        return value;
    const QFontMetrics fm(PropertyGrids[0] ? PropertyGrids[0]->font() : font());
    const int right = ValueWidth - 12;
    const int width = fm.horizontalAdvance(value);
    if (!number && width >= right)
        return value;
    // The estimate from the width of one blank; a font's blanks need not add up to whole pixels,
    // so the prefixed text is measured and the count corrected until it fits the column.
    const int last = int(SpaceStrings.size()) - 1;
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
    if (Loading)
        return;
    TObPanel* r = grid.Objects(row);
    const int textY = rect.top() + 1;
    p.setFont(grid.font());
    if (col == 1 && grid.Filled && r) {
        p.fillRect(rect, Qt::white);
        QColor pen = Qt::black;
        TDynPanel* o = SelectedObject;
        if (o) {
            switch (r->Index) {
            case CFont: pen = ToQColor(o->Font().Color); break;
            case CTitleFont: pen = ToQColor(o->TitleFont.Color); break;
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
        p.fillRect(rect, ToQColor(DesignerColor));
        if (r) {
            p.setPen(Qt::black);
            p.drawText(QRect(rect.left() + 2, textY, rect.width() - 2, rect.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, r->ShortCaption);
        }
    }
}

// ---- a click on a value cell ----

void TObjectgenerator::CellClicked(int sheet, int col, int row)
{
    if (sheet < 0 || sheet > 2)
        return;
    TObStringGrid* grid = PropertyGrids[size_t(sheet)];
    if (!grid || col != 1 || !grid->Filled)
        return;
    CurrentGrid = grid;
    CurrentCol = col;
    CurrentRow = row;
    CloseDropDown();
    RepaintGrid(grid);
    TObPanel* r = grid->Objects(row);
    if (!r)
        return;
    if (r->IsEditRow()) {
        if (!ValueEdit)
            return;
        if (ValueEdit->parentWidget() != r->SheetControl)
            ValueEdit->setParent(r->SheetControl);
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
    if (r->IsDropDownRow())
        ClickRow(*r); // the choice in the list is the change
    else
        RecordRow(*r, [this, r] { ClickRow(*r); });
    RepaintGrid(CurrentGrid);
}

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
        const TFont& current = r.Index == CFont ? o->Font() : o->TitleFont;
        TFont base = current;
        const int logical = r.Index == CFont ? o->LogicalFontSize : o->TitleFontSize;
        if (logical > 0)
            base.SetSize(logical);
        QFont qf = base.ToQFont();
        if (base.Size() > 0)
            qf.setPointSize(base.Size());
        TColor color = base.Color;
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
        TColor color = r.Index == CColor ? (o == this ? DesignerColor : o->BackColor)
                       : r.Index == CBorderColor ? o->BorderColor
                                                 : clWhite;
        if (!dialogs.ChooseColor(color))
            color = NoColorChange;
        switch (r.Index) {
        case CColor: o->SetColor(color); break;
        case CBorderColor: o->SetBorderColor(color); break;
        case CRowsstripeColor: o->SetGridColor(color); break;
        default: o->SetFixedColor(color); break;
        }
        if (color != NoColorChange)
            Modified = true;
        return;
    }
    default:
        break;
    }
    RunClickAction(r, o);
}

void TObjectgenerator::RunClickAction(TObPanel& r, TDynPanel* o)
{
    TDialogs& dialogs = TDialogs::Get();
    if (GridRowClick(r.Index, o)) {
        Modified = true;
        PlaceHandles();
        return;
    }
    bool acted = true;
    switch (r.Index) {
    case CSeriendruck:
        if (TDynDBForm* f = DBFormOf(o))
            f->ToggleSerialPrint();
        break;
    case CFilter:
    case CSort:
    case CSpaltenfelder: {
        if (!o->DataSource) {
            dialogs.MessageDlg(Texts(410) + QStringLiteral("  ") + o->Name, TMsgDlgType::Information, mbOK);
            return;
        }
        const TPropertyWindows& windows = PropertyWindows();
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
    case CsaveAs: o->SaveObjectAs(); acted = false; break;
    case Csave: o->SaveObject(); acted = false; break;
    case CPicturesave:
        if (auto* project = dynamic_cast<TDYNProject*>(o)) {
            project->EmbedPictures = !project->EmbedPictures;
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
            THeader* part = r.Index == CHeader ? static_cast<THeader*>(f->Header) : f->Footer;
            if (part)
                part->ToggleFromRow();
        }
        break;
    case CfirstPage:
        o->FirstPage = !o->FirstPage;
        o->UpdateLayout();
        break;
    case CBrushStyleImage:
    case CBorderImage:
    case CPositionImage: {
        const TPickerKind kind = r.Index == CBrushStyleImage ? TPickerKind::FillStyle
                                 : r.Index == CBorderImage   ? TPickerKind::BorderSides
                                                             : TPickerKind::Position;
        TPickerWindow::Open(kind, this);
        RepaintGrid(PropertyGrids[1]);
        break;
    }
    case CText:
        if (auto* rich = dynamic_cast<TDynRichEdit*>(o)) {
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
    CloseDropDown();
    TObStringGrid* grid = PropertyGrids[size_t(r.Sheet)];
    if (!grid)
        return;
    auto* box = new TObComboBox(&r, r.SheetControl, TotalWidth, ValueWidth);
    r.Editor = box;
    OpenDropDown = box;
    const QRect cell = grid->CellRect(1, r.GridRow);
    box->setGeometry(grid->x() + cell.left(), grid->y() + r.Top, cell.width(), std::max(1, LineHeight - 2));
    FillDropDown(*box);
    box->OnChange = [this](TObComboBox* b) { DropDownChanged(b); };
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
    const int index = box.Row ? box.Row->Index : -1;
    const QSignalBlocker block(&box);
    box.clear();
    box.Sorted = false;
    auto addAll = [&box](const QStringList& items) {
        for (const QString& s : items)
            box.AddItem(s);
    };
    int shown = -1;
    if (ReportRows::Fill(o, index, box))
        return;
    if (FillGridDropDown(index, o, box)) {
        box.setCurrentIndex(shown);
        return;
    }
    switch (index) {
    case CPicture: {
        box.AddItem(Texts(73));
        box.AddItem(Texts(150));
        if (TBilderList* list = ProjectContext().Pictures)
            for (int i = 0; i < list->Count(); ++i) {
                TBKImage* e = list->Entry(i);
                const QString name = e->ShortName.isEmpty() ? QFileInfo(e->FileName).fileName() : e->ShortName;
                box.AddItem(name, e);
            }
        break;
    }
    case CGroup: box.AddItem(Texts(264)); break;
    case CDataField:
    case CDataFieldV:
        if (index == CDataField && DataGridRows::Fill(o, box))
            break;
        box.AddItem(Texts(274));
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
        for (size_t item = 0; item < offered.size(); ++item) {
            box.AddItem(LanguageNames[offered[item]]);
            if (LanguageIndexOf(offered[item]) == LanguageIndex)
                shown = static_cast<int>(item);
        }
        break;
    }
    case CFormel: addAll({Texts(258), Texts(125), Texts(126), Texts(127), Texts(128)}); break;
    case CDatumGruppieren1:
    case CDatumGruppieren:
    case CZeitangabe:
        for (const QString& s : DatePartNames)
            box.AddItem(s);
        break;
    case CLinientyp: box.SetLineTypeItems({Texts(251), Texts(252), Texts(253), Texts(254), Texts(255)}); break;
    case CTextAusrichtungV:
        addAll({QStringLiteral("Top"), QStringLiteral("Center"), Texts(266)});
        shown = 0;
        break;
    case CTextAusrichtungH:
        addAll({Texts(267), QStringLiteral("Center"), Texts(268)});
        shown = 0;
        break;
    case CScrollbars: addAll({QStringLiteral("None"), Texts(269), Texts(270), Texts(271)}); break;
    case Czoom:
        addAll({Texts(272), Texts(273)});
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
    if (OpenDropDown && OpenDropDown->Row && OpenDropDown->Row->Index == CPicture)
        FillDropDown(*OpenDropDown);
}

void TObjectgenerator::CloseDropDown()
{
    TObComboBox* box = OpenDropDown;
    OpenDropDown = nullptr;
    if (!box)
        return;
    if (box->Row && box->Row->Editor == box)
        box->Row->Editor = nullptr;
    box->Row = nullptr;
    box->OnChange = nullptr;
    box->OnExit = nullptr;
    box->hide();
    box->deleteLater();
    if (CurrentGrid)
        CurrentGrid->update();
}

void TObjectgenerator::DropDownChanged(TObComboBox* box)
{
    if (AllLocked || !box || box != OpenDropDown || !box->Row)
        return;
    RecordRow(*box->Row, [this, box] { ApplyDropDown(box); });
}

void TObjectgenerator::ApplyDropDown(TObComboBox* box)
{
    // The language is the designer's setting, not a change of the project.
    if (box->Row->Index != CLanguage)
        Modified = true;
    const int i = box->currentIndex();
    TDynPanel* o = SelectedObject;
    if (ChooseGridLine(box->Row->Index, o, i))
        return;
    switch (box->Row->Index) {
    case CDataSource: BindDataSourceRow(i); return;
    case CDataField: BindFieldRow(i); break;
    case CLanguage:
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
        if (OpenDropDown == box)
            FillDropDown(*box);
        break;
    case Czoom:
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
    if (!o || !box || itemIndex < 0 || itemIndex >= box->count())
        return;
    auto* source = box->ItemAs<TCloneDataSource>(itemIndex);
    TDYNProject* project = ProjectOf(*this);
    if (source && !(project && project->DataSources.Contains(source)))
        return; // the source left the project while the list was open
    if (!source && !o->DataSource)
        return;
    Modified = true;
    if (!source || source == o->DataSource) {
        // Choosing the bound source again (or none) unbinds the object.
        o->PropertySet &= ~DataRowsSet();
        source = nullptr;
    } else {
        TakeDataRows(o);
    }
    o->BindDataSource(source);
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
    if (DataGridRows::Choose(o, *box, itemIndex))
        return;
    TField* item = box->ItemAs<TField>(itemIndex);
    o->BindField(item ? CurrentField(o, item, box->itemText(itemIndex)) : nullptr);
    Modified = true;
}

// ---- commit of an edit row ----

void TObjectgenerator::CommitValue(const QString& text)
{
    if (!CurrentGrid || CurrentCol != 1)
        return;
    TObPanel* r = CurrentGrid->Objects(CurrentRow);
    if (!r || !r->IsEditRow())
        return;
    RepaintGrid(CurrentGrid);
    TDynPanel* o = SelectedObject;
    if (text.trimmed().isEmpty() || !o) {
        PlaceHandles();
        return;
    }
    const TTypedRange range = TypedRangeOf(r->Index, o);
    double v = 0.0;
    Int32 i = 0, p = 0;
    if (range.Unit != TTypedUnit::Text) {
        if (!ReadTypedNumber(text, v)) {
            TDialogs::Get().MessageDlg(Texts(570).arg(text.trimmed()), TMsgDlgType::Warning, mbOK);
            return;
        }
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
    if (GridRowCommit(row.Index, o, p)) {
        Modified = true;
        return;
    }
    switch (row.Index) {
    case CWorkDir:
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
    case CWinkel: if (graphic) graphic->SetAngle(i); break;
    case CRows: o->SetRowCount(i); break;
    case CColumns: o->SetColCount(i); break;
    case CName:
        o->SetObjectName(text);
        FillObjectCombo();
        break;
    default:
        // The sum field, barcode, grid line and tab order rows belong to kinds other units bring.
        if (!SumFieldRows::Commit(o, row.Index, v, i))
            BarcodeRows::Commit(o, row.Index, text);
        break;
    }
    Modified = true;
}
