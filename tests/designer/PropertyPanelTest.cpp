// The property panel of a real designer: which rows an object shows and in what order, the
// value texts, and the three input paths driven with the mouse and the keyboard.
#include "content/DynBarcode.h"
#include "content/DynGraphik.h"
#include "content/DynLabel.h"
#include "content/Header.h"
#include "data/HostData.h"
#include "data/CloneTable.h"
#include "designer/GeneratorToolBar.h"
#include "objects/BImage.h"
#include "designer/ObComboBox.h"
#include "designer/ObPanel.h"
#include "designer/PanelMenu.h"
#include "designer/Objectgenerator.h"
#include "designer/PickerImage.h"
#include "designer/PropertyTable.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/DynTextEditor.h"
#include "objects/DynMultiPanel.h"
#include "objects/DynRichEdit.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "report/DynDBSum.h"
#include "shell/OstrevoReportGenerator.h"
#include "shell/Texts.h"
#include "tests/common/DesignerFixture.h"
#include "tests/common/SqlSetup.h"
#include "shell/Variable.h"
#include "tests/common/DesignerDriver.h"
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Fixture with a started designer and its form; each test puts its own objects on that form and
// reads the property grids through the helpers below.
class PropertyPanel : public DesignerFixture {
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        ASSERT_NE(StartDesigner(), nullptr);
        ASSERT_NE(form, nullptr);
    }

    TDynLabel* AddLabel()
    {
        // DrawRect is set before the label is constructed, and the new object takes its place and
        // size from it.
        DrawRect = TDrawRect{0, 0, 0, 0, 40, 40, 240, 80};
        auto* label = new TDynLabel(form, form);
        form->Children->Add(label);
        label->SetText(QStringLiteral("Label text"));
        label->show();
        return label;
    }

    // Selects an object as a click on it does, so that its rows are shown afresh.
    void Select(TDynPanel* object)
    {
        // When the object is already selected, activating the designer first moves the selection
        // away, so the Select below is a real change of selection.
        if (SelectedObject == object)
            d->Activate();
        object->Select();
        ASSERT_EQ(SelectedObject, object);
    }

    QStringList Captions(int sheet) const
    {
        QStringList out;
        TObStringGrid* g = d->PropertyGrids[size_t(sheet)];
        // Row 0 of each grid is skipped; from row 1 on, each row's object is the TObPanel whose
        // Caption is read, in grid order.
        for (int r = 1; r < g->RowCount(); ++r)
            out << g->Objects(r)->Caption;
        return out;
    }

    TObPanel* Row(const char* name) const
    {
        // EXPECT rather than ASSERT, so a missing row name is reported with the name and the null
        // is handed back to the caller.
        TObPanel* r = d->RowByName(QString::fromLatin1(name));
        EXPECT_NE(r, nullptr) << name;
        return r;
    }

    // RowValueText is the text as drawn in the grid, leading blanks included; most callers trim it
    // before comparing.
    QString Value(const char* name) const { return d->RowValueText(*Row(name)); }

    // A left click on a cell of the row in its grid (column 1 = value, 0 = caption).
    void Click(const char* name, int col = 1) { DesignerDriver::ClickRow(d, name, col); }
    void Type(const char* name, const QString& text) { DesignerDriver::TypeRow(d, name, text); }
    void Choose(int index) { DesignerDriver::ChooseItem(d, index); }

    // The drop-down's entries in their list order, for comparison with the expected texts.
    QStringList Items(const TObComboBox* box) const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST(PropertyTableTest, HoldsTheNinetySevenRowsWithTheirBits)
{
    const auto& t = PropertyTable();
    ASSERT_EQ(t.size(), 97u);
    // Spot checks across the table: first, last, and rows whose caption index differs from the
    // entry number.
    struct Case { int index; const char* kind; int sheet; const char* name; int caption; int bit; };
    // Each case gives entry number, editor kind letter, sheet, row name, caption index and bit;
    // entries 72, 73, 81, 91, 95 and 96 are picked because their caption index is not their entry
    // number.
    const Case cases[] = {
        {0, "P", 2, "CSeriendruck", 0, 11},        {12, "D", 2, "CDBSumKind", 350, 108},
        {17, "D", 2, "CDataSource", 16, 85},       {34, "D", 0, "CLanguage", 34, 109},
        {72, "D", 1, "CPicture", 73, 34},          {73, "P", 1, "CBrushStyleImage", 72, 74},
        {81, "P", 1, "CDoubleBorder", 83, 73},     {91, "E", 1, "CwidthEdit", 94, 5},
        {95, "D", 0, "Czoom", 101, 38},            {96, "P", 0, "Cfixieren", 102, 33},
    };
    for (const Case& c : cases) {
        const TPropertyTableEntry& e = t[size_t(c.index)];
        EXPECT_STREQ(e.EditorKind, c.kind) << c.index;
        EXPECT_EQ(e.SheetIndex(), c.sheet) << c.index;
        EXPECT_STREQ(e.RowName, c.name) << c.index;
        EXPECT_EQ(e.CaptionText(), c.caption) << c.index;
        EXPECT_EQ(e.Bit, c.bit) << c.index;
        // The lookup by name must lead back to the same entry number, so each spot-checked name
        // maps to one entry.
        EXPECT_EQ(PropertyRowIndex(QString::fromLatin1(c.name)), c.index);
    }
    // Every row name fits in 30 characters and every bit lies in [0, PropertyRowCount).
    for (const TPropertyTableEntry& e : t) {
        EXPECT_LE(std::strlen(e.RowName), 30u);
        EXPECT_TRUE(e.Bit >= 0 && e.Bit < PropertyRowCount) << e.RowName;
    }
}

TEST_F(PropertyPanel, LabelAndDesignerShowTheirRowsInReverseTableOrder)
{
    TDynLabel* label = AddLabel();
    Select(label);
    // Sheet 0 holds the label's own rows and sheet 1 its place, border and background; sheet 2,
    // the database sheet, stays empty for a plain label.
    EXPECT_EQ(Captions(0), (QStringList{"Fix", "Autosize", "Font", "Color", "Alignment horz.", "Alignment vert.",
                                        "Minimal"}));
    EXPECT_EQ(Captions(1), (QStringList{"X", "Y", "Width", "Height", "Position", "Doubleborder", "Borderstyle",
                                        "Borderwidth", "Bordercolor", "transparent", "Background", "Load picture",
                                        "Align Center"}));
    EXPECT_TRUE(Captions(2).isEmpty());

    // With the designer itself active, only its five rows are left, all on sheet 0.
    d->Activate();
    EXPECT_EQ(Captions(0), (QStringList{"Ruler", "Ruler line", "Color", "Autosave", "Language"}));
    EXPECT_TRUE(Captions(1).isEmpty());
    EXPECT_TRUE(Captions(2).isEmpty());
    // The grid's row height is five LineHeights, one per designer row shown.
    EXPECT_EQ(d->RowsHeight, 5 * d->LineHeight);
}

TEST_F(PropertyPanel, TypedMillimetresBecomeLogicalPixels)
{
    TDynLabel* label = AddLabel();
    Select(label);
    struct Case { const char* typed; double mm; };
    // "12,5" with a decimal comma is read as 12.5, and "abc" is refused, so after the third case
    // the width still holds 12.5 mm; 10 mm at 96 dpi is 37.8 pixels, stored as 38.
    for (const Case& c : {Case{"10", 10.0}, Case{"12,5", 12.5}, Case{"abc", 12.5}}) {
        Type("CwidthEdit", QString::fromLatin1(c.typed));
        // After each entry the in-place editor is hidden again.
        EXPECT_FALSE(d->ValueEdit->isVisible());
        EXPECT_EQ(label->pwidth, RoundHalfEven(c.mm * PixelsPerMmY)) << c.typed;
    }
    // What is not a number is refused with a message; the value stays.
    EXPECT_EQ(ScriptedDialogs()->LastText(), Texts(570).arg(QStringLiteral("abc")));
    // Width, height, left and top all convert their millimetres with the same PixelsPerMmY.
    Type("CwidthEdit", QStringLiteral("10"));
    Type("CheightEdit", QStringLiteral("7"));
    Type("CleftEdit", QStringLiteral("20"));
    Type("CtopEdit", QStringLiteral("30"));
    EXPECT_EQ(label->pwidth, RoundHalfEven(10 * PixelsPerMmY));
    EXPECT_EQ(label->pheight, RoundHalfEven(7 * PixelsPerMmY));
    EXPECT_EQ(label->pleft, RoundHalfEven(20 * PixelsPerMmY));
    EXPECT_EQ(label->ptop, RoundHalfEven(30 * PixelsPerMmY));
    EXPECT_TRUE(Modified);

    // The value shows the millimetres to one decimal, right-aligned in the value column.
    const QString shown = Value("CwidthEdit");
    // The value is read back from the stored pixels, not from the typed text: 38 pixels at 96 /
    // 25.4 pixels per mm are 10.05 mm, shown as 10.1.
    EXPECT_EQ(shown.trimmed(), QStringLiteral("10.1")); // 38 pixels at 96 pixels per inch
    const QFontMetrics fm(d->PropertyGrids[1]->font());
    // The text is padded with blanks on the left so that its end lies within one BlankWidth left
    // of ValueWidth minus 12.
    const int right = d->ValueWidth - 12;
    EXPECT_TRUE(shown.startsWith(u' '));
    EXPECT_LE(fm.horizontalAdvance(shown), right);
    EXPECT_GT(fm.horizontalAdvance(shown), right - d->BlankWidth);

    // An empty text changes nothing.
    Type("CwidthEdit", QString());
    // After the empty entry the width is still the 10 mm set above.
    EXPECT_EQ(label->pwidth, RoundHalfEven(10 * PixelsPerMmY));
}

TEST_F(PropertyPanel, DatabaseFormIgnoresTypedSizes)
{
    Select(form);
    form->SetLocked(false); // not even an unlocked form takes them
    const int w = form->pwidth, h = form->pheight;
    Modified = false;
    // Typed width and height leave the form's size as it was, yet the project counts as modified.
    Type("CwidthEdit", QStringLiteral("50"));
    Type("CheightEdit", QStringLiteral("50"));
    EXPECT_EQ(form->pwidth, w);
    EXPECT_EQ(form->pheight, h);
    EXPECT_TRUE(Modified);
    // The grid step is a length of its own: 2 <= P < half the width; beyond it the largest step
    // is taken, and a message says so.
    Type("CRaster", QStringLiteral("5"));
    // GridLogical holds the step in logical pixels; GridStep is the same step scaled by ZoomFactor
    // for the screen.
    EXPECT_EQ(form->GridLogical, RoundHalfEven(5 * PixelsPerMmY));
    EXPECT_EQ(GridStep, RoundHalfEven(5 * PixelsPerMmY * ZoomFactor));
    // Half the width bounds the step: for a form 794 pixels wide the step must be below 397 and at
    // least 396, so 396.
    Type("CRaster", QStringLiteral("500"));
    EXPECT_LT(form->GridLogical, form->pwidth / 2.0);
    EXPECT_GE(form->GridLogical, form->pwidth / 2.0 - 1);
    EXPECT_TRUE(ScriptedDialogs()->LastText().startsWith(QStringLiteral("500 lies outside"))) 
        << ScriptedDialogs()->LastText().toStdString();
}

TEST_F(PropertyPanel, ValueEditorStartsFromTheRowsValueAndKeepsSizesOnThePage)
{
    TDynLabel* label = AddLabel();
    Select(label);
    // Clicking a value cell shows that row's value, selected: keys replace it.
    auto typeOver = [&](const char* row, const QString& keys) {
        Click(row);
        ASSERT_TRUE(d->ValueEdit->isVisible()) << row;
        EXPECT_EQ(d->ValueEdit->text(), Value(row).trimmed()) << row;
        EXPECT_EQ(d->ValueEdit->selectedText(), d->ValueEdit->text()) << row;
        QTest::keyClicks(d->ValueEdit, keys);
        QTest::keyClick(d->ValueEdit, Qt::Key_Return);
    };
    typeOver("CheightEdit", QStringLiteral("7"));
    EXPECT_EQ(label->pheight, RoundHalfEven(7 * PixelsPerMmY));
    // The page width in logical pixels; a label's width is capped at the page width less its left
    // edge.
    const int page = form->pwidth;
    struct Case {
        const char* typed;
        int width;        // logical pixels afterwards
        bool message;     // a message says what was taken instead
    };
    // The cases run in order on one label, so each expected width starts from the one before: the
    // refused number leaves the width that "503,5" set at the page edge.
    const Case cases[] = {
        {"25", RoundHalfEven(25 * PixelsPerMmY), false},
        {"30 mm", RoundHalfEven(30 * PixelsPerMmY), false},
        {"-5", 1, true},                              // below the smallest width
        {"0", 1, true},
        {"503,5", page - label->pleft, true},         // beyond the page: up to its edge
        {"503,5999991e9", page - label->pleft, false}, // not a number: refused, the value stays
        {"12.5", RoundHalfEven(12.5 * PixelsPerMmY), false},
    };
    for (const Case& c : cases) {
        // The dialogs are reset per case, so limited sees only this entry's message.
        ScriptedDialogs()->Reset();
        typeOver("CwidthEdit", QString::fromLatin1(c.typed));
        EXPECT_EQ(label->pwidth, c.width) << c.typed;
        // A limiting message begins with the typed text and " lies outside"; any other message, or
        // none, counts as not limited.
        const bool limited = !ScriptedDialogs()->Texts().isEmpty()
                             && ScriptedDialogs()->LastText().startsWith(QString::fromLatin1(c.typed) + " lies outside");
        EXPECT_EQ(limited, c.message) << c.typed << ": " << ScriptedDialogs()->LastText().toStdString();
    }
    EXPECT_EQ(ScriptedDialogs()->Texts(), QStringList()); // 12.5 is taken as it is
    // A position keeps the whole object on the page.
    typeOver("CleftEdit", QStringLiteral("1000"));
    // A left edge of 1000 mm is pulled back until the label's right edge meets the page's right
    // edge.
    EXPECT_EQ(label->pleft + label->pwidth, page);
}

TEST_F(PropertyPanel, ColourRowAppliesTheChoiceAndIgnoresCancel)
{
    TDynLabel* label = AddLabel();
    Select(label);
    const TColor before = label->BackColor, previous = label->PreviousColor;
    Modified = false;
    // A cancelled colour dialog changes neither colour, and the project stays unmodified.
    ScriptedDialogs()->QueueCancel();
    Click("CColor");
    EXPECT_EQ(label->BackColor, before);
    EXPECT_EQ(label->PreviousColor, previous);
    EXPECT_FALSE(Modified);

    // The chosen colour becomes BackColor and the colour it replaces moves into PreviousColor.
    TScriptedDialogs::Answer red;
    red.color = clRed;
    ScriptedDialogs()->Queue(red);
    Click("CColor");
    EXPECT_EQ(label->BackColor, clRed);
    EXPECT_EQ(label->PreviousColor, before);
    EXPECT_TRUE(Modified);
}

TEST_F(PropertyPanel, FontRowTakesTheDialogsFont)
{
    TDynLabel* label = AddLabel();
    Select(label);
    TScriptedDialogs::Answer a;
    // One answer carries both the font and a colour; the colour ends up as the font's colour.
    a.font = QFont(QStringLiteral("DejaVu Sans"), 12);
    a.font.setBold(true);
    a.color = clBlue;
    ScriptedDialogs()->Queue(a);
    Click("CFont");
    EXPECT_EQ(label->Font().Name, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(label->Font().Bold);
    EXPECT_EQ(label->Font().Color, clBlue);
    // The font's point size becomes the label's logical font size, and the row shows name and size
    // as "name / size".
    EXPECT_EQ(label->LogicalFontSize, 12);
    EXPECT_EQ(Value("CFont").trimmed(), QStringLiteral("DejaVu Sans / 12"));
}

TEST_F(PropertyPanel, ClickRowsFlipTheirFlag)
{
    TDynLabel* label = AddLabel();
    Select(label);
    struct Case { const char* row; std::function<bool()> flag; };
    const Case cases[] = {
        {"Cfixieren", [&] { return label->Locked(); }},
        {"Ctransparent", [&] { return label->Transparent; }},
        {"CDoubleBorder", [&] { return label->DoubleBorder; }},
        {"CAutosize", [&] { return label->Autosize; }},
    };
    for (const Case& c : cases) {
        // Each flag's row text matches the flag before a click, follows it after the first click,
        // and the second click brings the flag back.
        const bool before = c.flag();
        EXPECT_EQ(Value(c.row).trimmed(), BoolText(before)) << c.row;
        Click(c.row);
        EXPECT_NE(c.flag(), before) << c.row;
        EXPECT_EQ(Value(c.row).trimmed(), BoolText(!before)) << c.row;
        Click(c.row);
        EXPECT_EQ(c.flag(), before) << c.row;
    }
    // A click on a caption cell does nothing.
    const bool autosize = label->Autosize;
    // Column 0 is the caption cell; a click there leaves the flag unchanged.
    Click("CAutosize", 0);
    EXPECT_EQ(label->Autosize, autosize);

    // The designer's own click row: autosave with its timer.
    d->Activate();
    Click("CAutosave");
    ASSERT_TRUE(d->AutosaveOn);
    ASSERT_TRUE(d->AutosaveTimer);
    // Autosave switched on creates a timer with an interval of 200000 ms; the second click leaves
    // no timer at all, not merely a stopped one.
    EXPECT_EQ(d->AutosaveTimer->interval(), 200000);
    Click("CAutosave");
    EXPECT_FALSE(d->AutosaveTimer);
}

TEST_F(PropertyPanel, DropDownAppliesTheChoiceAndClosesOnAnotherCell)
{
    TDynLabel* label = AddLabel();
    Select(label);
    Click("CTextAusrichtungH");
    // A QPointer to the drop-down turns null once the box is deleted, which the checks further
    // down rely on.
    QPointer<TObComboBox> box = d->OpenDropDown;
    ASSERT_TRUE(box);
    // The open drop-down is the row's Editor while it stays open.
    EXPECT_EQ(Row("CTextAusrichtungH")->Editor, box.data());
    EXPECT_EQ(Items(box), (QStringList{"LeftJustify", "Center", "RightJustify"}));
    Choose(2);
    EXPECT_EQ(label->HAlign, 2);
    EXPECT_EQ(Value("CTextAusrichtungH").trimmed(), QStringLiteral("RightJustify"));

    // Another value cell closes the drop-down (and does its own work).
    ASSERT_TRUE(d->OpenDropDown);
    const bool autosize = label->Autosize;
    // Clicking another row's value cell both closes the drop-down and runs that row's own click,
    // so Autosize flips as well.
    Click("CAutosize");
    EXPECT_EQ(d->OpenDropDown, nullptr);
    EXPECT_EQ(Row("CTextAusrichtungH")->Editor, nullptr);
    EXPECT_NE(label->Autosize, autosize);
    // The closed box is deleted later, so the QPointer only turns null once the pending deferred
    // deletes are processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);

    Click("CTextAusrichtungV");
    ASSERT_TRUE(d->OpenDropDown);
    EXPECT_EQ(Items(d->OpenDropDown), (QStringList{"Top", "Center", "Bottom"}));
    Choose(1);
    EXPECT_EQ(label->VAlign, 1);

    // The zoom row of a form.
    Select(form);
    Click("Czoom");
    ASSERT_TRUE(d->OpenDropDown);
    EXPECT_EQ(Items(d->OpenDropDown), (QStringList{"max. vertical", "max. horizontal", "25", "50", "75", "100", "125",
                                                   "150", "200", "250"}));
    // Index 3 is "50" because the two "max." entries come before the percentages.
    Choose(3);
    EXPECT_DOUBLE_EQ(form->ZoomPercent, 50.0);
    EXPECT_EQ(Value("Czoom").trimmed(), QStringLiteral("50"));
}

TEST_F(PropertyPanel, PickerRowsApplyTheClickedSample)
{
    TDynLabel* label = AddLabel();
    Select(label);
    // Row 1, column 1 of the fill-style picker: the backward diagonal (style 5).
    ScriptedDialogs()->QueueModal([](QDialog& w) {
        auto* picker = w.findChild<TPickerImage*>();
        // A click at (50, 50) inside the picker; the dialog is accepted whatever the picker found.
        if (picker)
            QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(50, 50));
        return int(QDialog::Accepted);
    });
    Click("CBrushStyleImage");
    EXPECT_EQ(label->BrushStyle, 5);
    EXPECT_TRUE(Modified);
}

TEST_F(PropertyPanel, HatchingIsDrawnOverTheObjectsColourAsItsSampleShowsIt)
{
    DrawRect = TDrawRect{0, 0, 0, 0, 40, 40, 240, 160};
    auto* panel = new TDynRichEdit(form, form);
    form->Children->Add(panel);
    panel->show();
    panel->SetColor(clYellow);
    Select(panel);
    // The share of black among the pixels of the object's fill and of the row's sample.
    const auto blackShare = [](const QImage& image, const QRect& area) {
        int black = 0, yellow = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                black += c == QColor(Qt::black);
                yellow += c == QColor(Qt::yellow);
            }
        EXPECT_GT(black + yellow, area.width() * area.height() * 9 / 10) << "only black and yellow";
        return double(black) / std::max(1, black + yellow);
    };
    // The fill area shrunk by 2 pixels on each side keeps the object's border out of the count.
    const QRect fill = panel->FillRect.ToQRect().adjusted(2, 2, -2, -2);
    const auto sample = [&] {
        TObPanel* r = Row("CBrushStyleImage");
        TObStringGrid* g = d->PropertyGrids[1];
        const QRect cell = g->CellRect(1, r->GridRow);
        const QImage shot = g->grab().toImage();
        // The sample is a square of the cell height less 4, starting 2 pixels inside the grabbed
        // value cell of the row.
        return shot.copy(cell).copy(2, 2, cell.height() - 4, cell.height() - 4);
    };
    struct Case {
        QPoint cell;  // in the picker
        double lowest, highest; // of the share of black
    };
    // The cases run in order on one object: clicking (10, 10) twice swaps black and yellow and
    // then swaps them back, so the third case has the first case's range.
    const Case cases[] = {
        {{10, 50}, 0.05, 0.5},  // forward diagonal: black lines over yellow
        {{10, 10}, 0.5, 0.95},  // inverted: yellow lines over black
        {{10, 10}, 0.05, 0.5},  // inverted again
        {{50, 10}, 0.0, 0.0},   // plain: yellow, also in the sample
    };
    for (const Case& c : cases) {
        // Each case queues its own picker click before the row click opens the picker dialog.
        ScriptedDialogs()->QueueModal([&](QDialog& w) {
            if (auto* picker = w.findChild<TPickerImage*>())
                QTest::mouseClick(picker, Qt::LeftButton, {}, c.cell);
            return int(QDialog::Accepted);
        });
        Click("CBrushStyleImage");
        // The share is measured both on the object's background image and on the row's sample in
        // the grabbed grid, and both must lie in the same range.
        const double onObject = blackShare(panel->Background->Image(), fill);
        const QImage shown = sample();
        const double inSample = blackShare(shown, shown.rect());
        EXPECT_GE(onObject, c.lowest) << c.cell.x() << "," << c.cell.y();
        EXPECT_LE(onObject, c.highest) << c.cell.x() << "," << c.cell.y();
        EXPECT_GE(inSample, c.lowest) << c.cell.x() << "," << c.cell.y();
        EXPECT_LE(inSample, c.highest) << c.cell.x() << "," << c.cell.y();
    }
}

TEST_F(PropertyPanel, ShapeRowsReachTheShape)
{
    DrawRect = TDrawRect{40, 40, 140, 40, 40, 40, 140, 40};
    // The line is made with no owner and added through InsertGraphic rather than Add.
    auto* line = new TDynGraphik(nullptr, form, gsLine);
    form->Children->InsertGraphic(line);
    Select(line);
    EXPECT_EQ(Captions(1), (QStringList{"X", "Y", "Arcus", "Length", "Linetype", "Line width"}));
    Type("CStrichstaerke", QStringLiteral("1"));
    // A line width of 1 mm is RoundHalfEven(PixelsPerMmY): 3.78 pixels at 96 dpi, stored as 4.
    EXPECT_EQ(line->LineWidth, RoundHalfEven(PixelsPerMmY));
    Type("CWinkel", QStringLiteral("30"));
    // The angle is checked only to within one degree of the typed 30.
    EXPECT_NEAR(line->Angle, 30.0, 1.0);
    Click("CLinientyp");
    ASSERT_TRUE(d->OpenDropDown);
    // Five line types are offered; index 2 becomes LineType 2.
    EXPECT_EQ(d->OpenDropDown->count(), 5);
    Choose(2);
    EXPECT_EQ(line->LineType, 2);
}

TEST_F(PropertyPanel, FormRowsActOnTheForm)
{
    Select(form);
    const bool grid = form->ShowGrid, snap = form->SnapToGrid;
    Click("CGridEin");
    EXPECT_NE(form->ShowGrid, grid);
    Click("CRasterEin");
    EXPECT_NE(form->SnapToGrid, snap);
    // The global SnapToGrid follows the form's flag set through its row.
    EXPECT_EQ(SnapToGrid, form->SnapToGrid);
    // The header row switches the header on and selects it with its rows.
    Click("CHeader");
    // The header row switches the header on and moves the selection to it, whose sheet 0 has only
    // Fix, First page and Color.
    EXPECT_TRUE(form->HeaderOn);
    EXPECT_EQ(SelectedObject, form->Header);
    EXPECT_EQ(Captions(0), (QStringList{"Fix", "First page", "Color"}));
    Click("CfirstPage");
    EXPECT_TRUE(form->Header->FirstPage);
    Select(form);
    const QString name = form->Name;
    Type("CName", QString());
    EXPECT_EQ(form->Name, name);
    Type("CName", QStringLiteral("Invoices"));
    EXPECT_EQ(form->Name, QStringLiteral("Invoices"));
}

TEST_F(PropertyPanel, LanguageRowOffersTheProgramsLanguagesAndChangesNoCaption)
{
    d->Activate();
    QStringList captions;
    for (TObPanel* r : d->Rows)
        captions << r->Caption;
    // Texts(60) is kept to check that choosing a language leaves the program's texts as they were.
    const QString font = Texts(60);
    Click("CLanguage");
    ASSERT_TRUE(d->OpenDropDown);
    EXPECT_EQ(Items(d->OpenDropDown), QStringList{"English"});
    EXPECT_EQ(d->OpenDropDown->currentIndex(), 0); // the language in use
    // LanguageIndex is set to 3 first, so the 1 afterwards can only come from choosing item 0:
    // item 0 stands for language 1.
    LanguageIndex = 3;
    Choose(0);
    EXPECT_EQ(LanguageIndex, 1);
    QStringList after;
    for (TObPanel* r : d->Rows)
        after << r->Caption;
    EXPECT_EQ(after, captions);
    EXPECT_EQ(Texts(60), font);
    EXPECT_EQ(Captions(0), (QStringList{"Ruler", "Ruler line", "Color", "Autosave", "Language"}));
}

// Data fields and page counters over the demo data: placed through "Add object", bound and set
// up through their rows, following the records.
class SumFieldOnForm : public PropertyPanel {
protected:
    void SetUp() override
    {
        // The work directory, the DEMO alias and the English formats are set before
        // PropertyPanel::SetUp starts the designer.
        ASSERT_TRUE(dir.isValid());
        // The new project wraps the demo tables.
        Session().SetWorkDir(dir.path());
        OpenHostAlias(QStringLiteral("DEMO"));
        FormatSettings() = TFormatSettings::English();
        PropertyPanel::SetUp();
    }
    void TearDown() override
    {
        // The output page is set back to 0; otherwise page counters in later tests would show it
        // instead of the form's page.
        TDynDBSum::SetOutputPage(0);
        // Menus left open, for instance after a failed assertion, are closed before the designer
        // goes.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        PropertyPanel::TearDown();
        // Host data is closed only after the designer that used it is torn down.
        HostData().Close();
    }

    // Chooses an "Add object" entry with the mouse and drags its outline on the form.
    TDynDBSum* Place(int kind, QPoint from, QPoint to)
    {
        // The "Add object" caption opens its popup; clicking the kind's entry at its centre sets
        // PendingKind, and the press, move and release on the form then create exactly one child.
        TPanelMenu* menu = d->Menu;
        QTest::mouseClick(menu->AddCaption, Qt::LeftButton);
        QAction* item = menu->KindItems.at(kind);
        EXPECT_TRUE(item->isEnabled());
        QTest::mouseClick(menu->AddPopup, Qt::LeftButton, {}, menu->AddPopup->actionGeometry(item).center());
        EXPECT_EQ(PendingKind, kind);
        const int before = form->Children->Count();
        QTest::mousePress(form, Qt::LeftButton, {}, from);
        QTest::mouseMove(form, to);
        QTest::mouseRelease(form, Qt::LeftButton, {}, to);
        EXPECT_EQ(form->Children->Count(), before + 1);
        // The new child is the last one in the list; the cast gives null when it is no TDynDBSum.
        return dynamic_cast<TDynDBSum*>(form->Children->Last());
    }

    bool Shown(const char* name) const
    {
        TObPanel* r = Row(name);
        TObStringGrid* g = d->PropertyGrids[size_t(r->Sheet)];
        // A row counts as shown only if its GridRow lies inside its sheet's grid and that grid row
        // holds this very row object, so a GridRow left from an earlier layout does not count.
        return r->GridRow > 0 && r->GridRow < g->RowCount() && g->Objects(r->GridRow) == r;
    }

    QStringList Items(const char* name)
    {
        Click(name);
        // When no drop-down opens, the list comes back empty instead of failing here.
        return d->OpenDropDown ? PropertyPanel::Items(d->OpenDropDown) : QStringList();
    }

    // Opens a drop-down row and chooses the item with the text from its list.
    void ChooseText(const char* name, const QString& text)
    {
        Click(name);
        ASSERT_NE(d->OpenDropDown, nullptr) << name;
        const int index = d->OpenDropDown->findText(text);
        ASSERT_GE(index, 0) << text.toStdString() << " is not offered by " << name;
        Choose(index);
    }

    // The value of the order line at a position, in cents, as SQL computes it.
    static qint64 LineCents(int offset, const QString& factor)
    {
        qint64 cents = 0;
        {
            // A connection of its own, named "sum.designer", so the database the designer uses is
            // left as it is.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sum.designer"));
            db.setDatabaseName(Session().DemoDatabasePath());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // The factor is put into the SQL as text, for example "Quantity * 2", and SQL rounds
            // the line's value to whole cents.
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT CAST(ROUND(Price * %1 * 100) AS INTEGER) FROM OrderLines "
                                              "LIMIT 1 OFFSET %2").arg(factor).arg(offset)));
            EXPECT_TRUE(q.next());
            cents = q.value(0).toLongLong();
        }
        // The inner block ends the query and the QSqlDatabase handle first; Qt's removeDatabase
        // needs all copies of the connection gone.
        QSqlDatabase::removeDatabase(QStringLiteral("sum.designer"));
        return cents;
    }
    static QString Money(qint64 cents)
    {
        // Whole dollars with thousands grouping, then two cent digits: 123456 cents give
        // "$1,234.56", 5 cents give "$0.05".
        return u'$' + QLocale(QLocale::English, QLocale::UnitedStates).toString(cents / 100) + u'.'
               + QString::number(cents % 100).rightJustified(2, u'0');
    }
};

TEST_F(SumFieldOnForm, DatafieldFollowsTheRecordsWithItsFormulaAndFormat)
{
    TDynDBSum* o = Place(pkDatafield, {100, 100}, {300, 140});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Text(), "Datafield");
    // A new data field is named after its index in the form's child list.
    EXPECT_EQ(o->Name, "Datafield " + QString::number(form->Children->IndexOf(o)));
    EXPECT_TRUE(o->isVisible());
    EXPECT_EQ(d->ObjectCombo->findText(o->Name) >= 0, true);

    QTest::mouseClick(o, Qt::LeftButton, {}, {5, 5});
    ASSERT_EQ(SelectedObject, o);
    EXPECT_EQ(Items("CDBSumKind"), (QStringList{"None", "Datafield", "Pagecounter"}));
    ChooseText("CDataSource", QStringLiteral("OrderLines"));
    ASSERT_NE(o->DataSource, nullptr);
    ChooseText("CDataField", QStringLiteral("Price"));
    ASSERT_NE(o->DataField, nullptr);
    EXPECT_EQ(o->DataField->FieldName(), "Price");
    ChooseText("CDataFieldV", QStringLiteral("Quantity"));
    ChooseText("CFormel", QStringLiteral("Multiplication"));
    EXPECT_EQ(o->Formula, sfMultiplication);
    EXPECT_EQ(Value("CDataFieldV").trimmed(), "Quantity");
    EXPECT_EQ(Value("CDBSumKind").trimmed(), "Datafield");
    // After the setup through these rows HAlign is 2, though no alignment row was chosen.
    EXPECT_EQ(o->HAlign, 2);

    // Each move shows the line's price x quantity.
    TCloneDataSource* s = o->DataSource;
    // Each move recomputes the text, compared with the SQL value at the same offset: first gives
    // 0, three moves on give 3, one back gives 2.
    s->MoveFirst();
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(0, "Quantity")));
    for (int i = 0; i < 3; ++i)
        s->MoveNext();
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(3, "Quantity")));
    s->MovePrior();
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(2, "Quantity")));

    // Percent and the digits before the comma through their rows.
    Type("CProzentwert", QStringLiteral("200"));
    // A percent of 200 doubles the product, matching the factor "Quantity * 2".
    EXPECT_EQ(o->Percent, 200.0);
    EXPECT_EQ(Value("CProzentwert").trimmed(), "200");
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(2, "Quantity * 2")));
    Type("CvorKomma", QStringLiteral("14"));
    EXPECT_EQ(Value("CvorKomma").trimmed(), "14");
    // Fourteen digits before the comma give a format width of 16, and the text is padded to
    // exactly that length.
    EXPECT_EQ(o->FormatWidth, 16);
    EXPECT_EQ(o->Text().size(), 16);
    s->MoveLast();
    const int last = s->DataSet->RecordCount() - 1;
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(last, "Quantity * 2")));

    // Without the associated field the price alone; "Datafield active" hides the value.
    ChooseText("CDataFieldV", Texts(274));
    // The Texts(274) entry drops the associated field; the row then shows nil and the value is the
    // price times 2 alone.
    EXPECT_EQ(Value("CDataFieldV").trimmed(), "nil");
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(last, "2")));
    // The Textvisible row flips ShowContent: off, the text is empty; the second click brings the
    // same value back.
    Click("CTextvisible");
    EXPECT_FALSE(o->ShowContent);
    EXPECT_TRUE(o->Text().isEmpty());
    Click("CTextvisible");
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(last, "2")));

    // Another function renames the field in the object list.
    ChooseText("CDBSumKind", QStringLiteral("Pagecounter"));
    // Switching the function renames the object to "Pagecounter ...", and the object list lists
    // the new name; at page index 0 the counter reads 1.
    EXPECT_EQ(o->Function(), sfPageCounter);
    EXPECT_TRUE(o->Name.startsWith("Pagecounter "));
    EXPECT_GE(d->ObjectCombo->findText(o->Name), 0);
    EXPECT_EQ(o->Text(), "1");
    EXPECT_FALSE(Shown("CProzentwert")) << "a page counter has no percent";
    EXPECT_TRUE(Shown("CDBSumKind"));
}

TEST_F(SumFieldOnForm, PagecounterShowsTheFormsPageFromOne)
{
    TDynDBSum* o = Place(pkPagecounter, {400, 300}, {460, 330});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Function(), sfPageCounter);
    EXPECT_EQ(o->Text(), "1");
    // The counter shows PageIndex + 1, so index 2 reads 3; SetOutputPage(5) overrides it with 5,
    // and 0 returns to the form's page.
    form->PageIndex = 2;
    o->Repaint();
    EXPECT_EQ(o->Text(), "3");
    TDynDBSum::SetOutputPage(5);
    o->Repaint();
    EXPECT_EQ(o->Text(), "5");
    TDynDBSum::SetOutputPage(0);

    // Its format row offers the page alone, with the pages, or in words; the pages are those
    // the last count found, at least the page shown.
    QTest::mouseClick(o, Qt::LeftButton, {}, {5, 5});
    // The click selects the counter, so its format row is on the grid.
    ASSERT_EQ(SelectedObject, o);
    ASSERT_TRUE(Shown("CZeitangabe"));
    EXPECT_EQ(Items("CZeitangabe"), (QStringList{"1", "1 / 9", "Page 1 of 9"}));
    // LastRecordIndex 6 gives 7 pages, and with page index 2 still set the counter reads "3 / 7".
    form->LastRecordIndex = 6;
    ChooseText("CZeitangabe", QStringLiteral("1 / 9"));
    EXPECT_EQ(o->ModeA(), 1);
    EXPECT_EQ(o->Text(), "3 / 7");
    ChooseText("CZeitangabe", QStringLiteral("Page 1 of 9"));
    EXPECT_EQ(o->Text(), "Page 3 of 7");
    // With page index 8 the total rises to the page shown: 9 of 9 instead of 7.
    form->PageIndex = 8;
    o->Repaint();
    EXPECT_EQ(o->Text(), "Page 9 of 9");
    ChooseText("CZeitangabe", QStringLiteral("1"));
    // The mode "1" shows the page alone, here 9.
    EXPECT_EQ(o->Text(), "9");
    // Page index and record index are set back so the form holds no leftover page state.
    form->PageIndex = 0;
    form->LastRecordIndex = 0;
}

// A barcode placed through "Add object", set up through its rows (refused values are said in a
// message and change nothing), saved and opened again.
TEST_F(SumFieldOnForm, BarcodeIsSetUpThroughItsRowsAndReopensAsSaved)
{
    // The barcode kind is placed through the same helper, and its result is cast on to
    // TDynBarCode.
    auto* o = dynamic_cast<TDynBarCode*>(Place(pkBarcode, {100, 100}, {140, 220}));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->isVisible());
    EXPECT_GE(d->ObjectCombo->findText(o->Name), 0);
    QTest::mouseClick(o, Qt::LeftButton, {}, {5, 5});
    ASSERT_EQ(SelectedObject, o);
    EXPECT_EQ(o->PropertySet, PropertySets::Barcode());
    EXPECT_EQ(Value("CBarCodeTyp").trimmed(), "Code_2_5_interleaved");
    EXPECT_EQ(Value("CBarCodetext").trimmed(), "1234567890");
    const TLBarCode& b = o->BarCode();

    ChooseText("CBarCodeTyp", QStringLiteral("CodeEAN13"));
    EXPECT_EQ(b.Typ(), bcCodeEAN13);
    // The default text of ten digits does not make a valid EAN-13.
    EXPECT_FALSE(b.Valid()) << "ten digits are no EAN-13";
    Type("CBarCodetext", QStringLiteral("400638133393"));
    ASSERT_TRUE(b.Valid()) << b.ErrorText().toStdString();
    // Twelve typed digits make the code valid, and the code text gains a thirteenth digit, the
    // check digit 1.
    EXPECT_EQ(b.CodeText(), "4006381333931");
    ChooseText("CBarCodeTextTyp", QStringLiteral("bCode"));
    EXPECT_EQ(b.ShowText(), bCode);
    ChooseText("CBarCodeCheckSumMethode", QStringLiteral("None"));
    EXPECT_EQ(b.CheckSumMethod(), csmNone);
    Click("CBarCodeCheck");
    EXPECT_TRUE(b.Checksum());
    EXPECT_EQ(Value("CBarCodeCheck").trimmed(), "true");

    struct Typed {
        const char* Row;
        const char* Text;
        bool Said; // a message tells that the value was not taken as typed
        int Modul;
        double Ratio;
    };
    // The rows run in order, and each expected Modul and Ratio is what the last taken entry left:
    // refused entries keep the value before them, "80" is cut to 50 and "9" to 3.0, each with a
    // message.
    const Typed typed[] = {
        {"CBarCodeModul", "3", false, 3, 2.0},   {"CBarCodeModul", "0", true, 3, 2.0},
        {"CBarCodeModul", "-2", true, 3, 2.0},   {"CBarCodeModul", "x", true, 3, 2.0},
        {"CBarCodeModul", "80", true, 50, 2.0},  {"CBarCodeModul", "2", false, 2, 2.0},
        {"CBarCodeRatio", "2,5", false, 2, 2.5}, {"CBarCodeRatio", "0", true, 2, 2.5},
        {"CBarCodeRatio", "x", true, 2, 2.5},    {"CBarCodeRatio", "9", true, 2, 3.0},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(std::string(t.Row) + " " + t.Text);
        ScriptedDialogs()->Reset();
        Type(t.Row, QString::fromLatin1(t.Text));
        // A message is shown for exactly the entries marked Said, and for no other.
        EXPECT_EQ(ScriptedDialogs()->ShownDialogs().size(), t.Said ? 1u : 0u);
        if (t.Said) {
            // The message for the module row contains Texts(25); the one for the ratio row
            // contains Texts(26).
            EXPECT_TRUE(ScriptedDialogs()->LastText().contains(Texts(std::strcmp(t.Row, "CBarCodeModul") == 0 ? 25 : 26)));
        }
        EXPECT_EQ(b.Modul(), t.Modul);
        EXPECT_EQ(b.Ratio(), t.Ratio);
    }
    Type("CBarCodeWinkel", QStringLiteral("90"));
    EXPECT_EQ(b.Angle(), 90.0);
    // Turned by 90 degrees, the object's height must take the barcode's width plus the border on
    // both sides.
    EXPECT_GE(o->pheight, b.BarcodeWidth() + 2 * o->BorderWidth) << "the turned bars fit";
    // Size kept to compare with the barcode after the file is opened again.
    const Int32 width = o->pwidth, height = o->pheight;

    // Save, and open the file again.
    const QString file = dir.filePath(QStringLiteral("Codes.KvR"));
    auto pick = [this](QAction* item) {
        TPanelMenu* m = d->Menu;
        QTest::mouseClick(m->FileCaption, Qt::LeftButton);
        QTest::mouseClick(m->FilePopup, Qt::LeftButton, {}, m->FilePopup->actionGeometry(item).center());
        // Processing events lets the menu action finish its work before the checks run.
        QCoreApplication::processEvents();
    };
    ScriptedDialogs()->QueueText(file);
    pick(d->Menu->SaveItem);
    ASSERT_TRUE(QFile::exists(file));
    // Modified is cleared, so opening has no unsaved changes to ask about and takes the queued
    // file name at once.
    Modified = false;
    ScriptedDialogs()->QueueText(file);
    pick(d->Menu->OpenItem);
    // The project's title is the full path of the opened file.
    ASSERT_EQ(d->Project->Title, file);
    TDynBarCode* r = nullptr;
    // The last barcode among the current form's children is the one that was saved.
    for (int i = 0; i < CurrentForm->Children->Count(); ++i)
        if (auto* c = dynamic_cast<TDynBarCode*>(CurrentForm->Children->Panel(i)))
            r = c;
    ASSERT_NE(r, nullptr);
    const TLBarCode& rb = r->BarCode();
    EXPECT_EQ(rb.Typ(), bcCodeEAN13);
    EXPECT_EQ(rb.CodeText(), "4006381333931");
    EXPECT_EQ(rb.ShowText(), bCode);
    EXPECT_TRUE(rb.Checksum());
    EXPECT_EQ(rb.CheckSumMethod(), csmNone);
    // Module, ratio and angle come back as they stood after the typed rows: 2, 3.0 and 90.
    EXPECT_EQ(std::tuple(rb.Modul(), rb.Ratio(), rb.Angle()), std::tuple(2, 3.0, 90.0));
    EXPECT_EQ(std::tuple(r->pwidth, r->pheight), std::tuple(width, height));
    QTest::mouseClick(r, Qt::LeftButton, {}, {5, 5});
    ASSERT_EQ(SelectedObject, r);
    EXPECT_EQ(Value("CBarCodeTyp").trimmed(), "CodeEAN13");
}

// Fixture with a one-row SQLite table reached through the alias PROPS, opened as a query and given
// to the project as the data source People.
class DatabaseRow : public PropertyPanel {
protected:
    void SetUp() override
    {
        PropertyPanel::SetUp();
        RunSql(dir.filePath(QStringLiteral("people.sqlite")),
               {QStringLiteral("CREATE TABLE People (Id INTEGER PRIMARY KEY, Name TEXT, City TEXT)"),
                QStringLiteral("INSERT INTO People VALUES (1, 'Smith', 'Berlin')")});
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The alias file's section is the alias name; its path is taken relative to the work
        // directory.
        ini.write("[PROPS]\nDriver=SQLITE\nPath=people.sqlite\n");
        ini.close();
        // The work directory is set before SetDatabaseName so the alias file is found there.
        Session().SetWorkDir(dir.path());
        query = std::make_unique<TQuery>();
        ASSERT_TRUE(query->SetDatabaseName(QStringLiteral("PROPS")));
        query->SetSQL({QStringLiteral("SELECT * FROM People")});
        ASSERT_TRUE(query->Open()) << query->LastError().toStdString();
        // The source has no owner widget; it is added to the project's DataSources, where the
        // project frees it.
        source = new TCloneDataSource(nullptr);
        source->Name = QStringLiteral("People");
        source->Kind = HostQuery;
        source->DataSet = query.get();
        d->Project->DataSources.Add(source);
    }
    void TearDown() override
    {
        // The project frees its data sources before the query goes.
        PropertyPanel::TearDown();
        // The query goes only after the project, and with it the source that points at the query,
        // has been freed.
        query.reset();
    }
    std::unique_ptr<TQuery> query;
    TCloneDataSource* source = nullptr;
};

TEST_F(DatabaseRow, ChoosingTheBoundSourceAgainUnbindsIt)
{
    Select(form);
    EXPECT_EQ(Captions(2), QStringList{"Database"});
    // An unbound Datasource row shows two blanks and a line of dashes.
    EXPECT_EQ(Value("CDataSource"), QStringLiteral("  ---------------------"));

    Click("CDataSource");
    ASSERT_TRUE(d->OpenDropDown);
    // " None" with its leading blank is index 0, so index 1 is People.
    EXPECT_EQ(Items(d->OpenDropDown), (QStringList{" None", "People"}));
    Choose(1);
    EXPECT_EQ(form->DataSource, source);
    EXPECT_TRUE(Modified);
    // Binding sets bits 11, 88 and 90 of the form's property set and adds the Sorting, Filter and
    // Serialprint rows to sheet 2.
    EXPECT_TRUE(form->PropertySet.test(11) && form->PropertySet.test(88) && form->PropertySet.test(90));
    EXPECT_EQ(Captions(2), (QStringList{"Database", "Sorting", "Filter", "Serialprint"}));
    EXPECT_EQ(Value("CDataSource").trimmed(), QStringLiteral("People"));
    EXPECT_EQ(Value("CSeriendruck").trimmed(), QStringLiteral("false"));

    // Choosing the source that is already bound unbinds it instead of binding it again.
    Click("CDataSource");
    ASSERT_TRUE(d->OpenDropDown);
    Choose(1);
    EXPECT_EQ(form->DataSource, nullptr);
    // The unbound form keeps "nil" as its data source name, and the bits and extra rows go with
    // the binding.
    EXPECT_EQ(form->DataSourceName, QStringLiteral("nil"));
    EXPECT_FALSE(form->PropertySet.test(11) || form->PropertySet.test(88) || form->PropertySet.test(90));
    EXPECT_EQ(Captions(2), QStringList{"Database"});
    EXPECT_EQ(Value("CDataSource"), QStringLiteral("  ---------------------"));
}

TEST_F(DatabaseRow, DatafieldInputListsTheBoundFormsFields)
{
    Select(form);
    Click("CDataSource");
    Choose(1);
    ASSERT_EQ(form->DataSource, source);
    TPanelMenu* menu = d->Menu;
    QTest::mouseClick(menu->AddCaption, Qt::LeftButton);
    QMenu* popup = menu->AddPopup;
    ASSERT_TRUE(popup->isVisible());
    // The Datafield input submenu is opened by clicking its entry in the Add popup; submenus open
    // after a delay, hence QTRY_VERIFY.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(menu->DatafieldInputMenu->menuAction()).center());
    QTRY_VERIFY(menu->DatafieldInputMenu->isVisible());
    QStringList fields;
    for (const QAction* a : menu->DatafieldInputMenu->actions())
        fields << a->text();
    // One entry per column of the bound query, in the table's column order.
    EXPECT_EQ(fields, (QStringList{"Id", "Name", "City"}));
    // The data-bound edit field is not there yet: its entries wait for it.
    for (const QAction* a : menu->DatafieldInputMenu->actions())
        EXPECT_EQ(a->isEnabled(), TObjectgenerator::CanCreateKind(pkDBEdit)) << a->text().toStdString();
    // Both menus are closed so no popup outlives the test.
    menu->DatafieldInputMenu->close();
    popup->close();
}

TEST_F(DatabaseRow, DialogRowsOpenTheirWindowOrSayThatNoSourceIsBound)
{
    Select(form);
    Click("CDataSource");
    Choose(1);
    ASSERT_EQ(form->DataSource, source);

    TDynPanel* sorted = nullptr;
    // The SortPanel hook is set so the Sort row's window records its object; it is set back to
    // null right after the click.
    PropertyWindows().SortPanel = [&](QDialog&, TDynPanel* object) { sorted = object; };
    QSize windowSize;
    ScriptedDialogs()->QueueModal([&](QDialog& w) {
        windowSize = w.size();
        return int(QDialog::Accepted);
    });
    Click("CSort");
    PropertyWindows().SortPanel = nullptr;
    EXPECT_EQ(sorted, form);
    // The modal window opened by the Sort row is 744 by 516.
    EXPECT_EQ(windowSize, QSize(744, 516));

    // The source went away while the rows are shown.
    form->BindDataSource(nullptr);
    // Unbound after the rows were shown, the Filter row shows a message instead of its window:
    // Texts(410), two blanks and the form's name.
    Click("CFilter");
    EXPECT_EQ(ScriptedDialogs()->LastText(), Texts(410) + QStringLiteral("  ") + form->Name);
}

} // namespace

TEST_F(PropertyPanel, TextRowEditsTheTextWhoseFormattingSurvivesSavingAndReopening)
{
    DrawRect = TDrawRect{0, 0, 0, 0, 250, 40, 450, 140};
    // CreateObject with pkPanel places a TDynRichEdit as the form's last child, in the rectangle
    // set just above.
    d->CreateObject(pkPanel, form);
    auto* panel = dynamic_cast<TDynRichEdit*>(form->Children->Panel(form->Children->Count() - 1));
    ASSERT_NE(panel, nullptr);
    Select(panel);
    // Modified is cleared so that only the text edit can set it.
    Modified = false;

    // The row runs the editor in its window: text typed, formatted with the tool bar and keys.
    ScriptedDialogs()->QueueModal([&](QDialog& window) {
        // The window is shown and activated so the editor takes the key clicks.
        window.show();
        QApplication::setActiveWindow(&window);
        auto* e = window.findChild<TTextEditor*>();
        EXPECT_TRUE(e && e->EditedObject == panel);
        if (!e)
            return int(QDialog::Rejected);
        QTest::keyClicks(e->Editor, QStringLiteral("Hello world"));
        // Ctrl+A selects all the typed text, so bold, italic, size, colour and bullets apply to
        // all of it.
        QTest::keyClick(e->Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(e->ToolButton(e->BoldButton), Qt::LeftButton);
        QTest::keyClick(e->Editor, Qt::Key_I, Qt::ControlModifier);
        e->SizeEdit->setFocus();
        QTest::keyClick(e->SizeEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e->SizeEdit, QStringLiteral("18"));
        QTest::keyClick(e->SizeEdit, Qt::Key_Return);
        e->ColorBox->setFocus();
        QTest::keyClick(e->ColorBox, Qt::Key_End); // "Yellow "
        QTest::mouseClick(e->ToolButton(e->BulletsButton), Qt::LeftButton);
        EXPECT_TRUE(e->BoldButton->isChecked() && e->ItalicButton->isChecked() && e->BulletsButton->isChecked());
        // Apply writes the edited text into the panel before the window's result is returned.
        QTest::mouseClick(e->ApplyButton, Qt::LeftButton);
        return window.result();
    });
    Click("CText");
    EXPECT_TRUE(Modified);
    // The last dialog shown is the editor's modal window.
    EXPECT_EQ(ScriptedDialogs()->ShownDialogs().back().kind, TScriptedDialogs::Kind::Modal);

    const auto expectFormatted = [](TDynRichEdit* o) {
        ASSERT_TRUE(o && o->RichText);
        const QTextDocument* doc = o->RichText->document();
        EXPECT_EQ(doc->toPlainText(), QStringLiteral("Hello world"));
        QTextCursor c(o->RichText->document());
        // Position 7 lies inside "world", so the format read there is the one applied to the whole
        // selection.
        c.setPosition(7);
        const QTextCharFormat f = c.charFormat();
        EXPECT_EQ(f.fontWeight(), QFont::Bold);
        EXPECT_TRUE(f.fontItalic());
        EXPECT_EQ(f.fontPointSize(), 18);
        EXPECT_EQ(f.foreground().color(), QColor(255, 255, 0)); // $00FFFF
        ASSERT_NE(doc->firstBlock().textList(), nullptr);
        EXPECT_EQ(doc->firstBlock().textList()->format().style(), QTextListFormat::ListDisc);
        // After the edit the panel's LineCount is 0.
        EXPECT_EQ(o->LineCount, 0);
    };
    expectFormatted(panel);

    const QString file = dir.filePath(QStringLiteral("Text.KvR"));
    const QString name = panel->Name;
    ScriptedDialogs()->QueueText(file);
    QTest::mouseClick(d->ToolBar->SaveButton, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(file));
    // Saved just now: nothing is asked before the file opens.
    ScriptedDialogs()->QueueText(file);
    // Opening the saved file builds new objects, so the rich edit is found again by its name.
    QTest::mouseClick(d->ToolBar->OpenButton, Qt::LeftButton);
    ASSERT_NE(CurrentForm, nullptr);
    TDynRichEdit* reopened = nullptr;
    for (int i = 0; i < CurrentForm->Children->Count(); ++i)
        if (CurrentForm->Children->Panel(i)->Name == name)
            reopened = dynamic_cast<TDynRichEdit*>(CurrentForm->Children->Panel(i));
    // A different object than the one saved, carrying the same formatting.
    ASSERT_NE(reopened, panel);
    expectFormatted(reopened);

    // Forms and headers open it as well; an untouched text leaves the project unmodified.
    auto* reopenedForm = dynamic_cast<TDynDBForm*>(CurrentForm);
    ASSERT_NE(reopenedForm, nullptr);
    // The fixture's form is pointed at the reopened form, since the old one belongs to the project
    // before the file was opened.
    form = reopenedForm;
    Select(form);
    Click("CHeader");
    ASSERT_NE(form->Header, nullptr);
    Modified = false;
    // The form and its header are both TDynRichEdit, so the same Text row opens the editor for
    // each.
    for (TDynRichEdit* o : {static_cast<TDynRichEdit*>(form), static_cast<TDynRichEdit*>(form->Header)}) {
        Select(o);
        TDynRichEdit* edited = nullptr;
        ScriptedDialogs()->QueueModal([&](QDialog& window) {
            if (auto* e = window.findChild<TTextEditor*>()) {
                edited = e->EditedObject;
                // Closing without Apply leaves the text as it is.
                QTest::mouseClick(e->CloseButton, Qt::LeftButton);
            }
            return window.result();
        });
        Click("CText");
        EXPECT_EQ(edited, o) << o->Name.toStdString();
    }
    // Neither editor session closed without Apply marked the project modified.
    EXPECT_FALSE(Modified);
}
