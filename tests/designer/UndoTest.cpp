// Undo and redo on a real designer: every kind of action is done with the mouse, the keys, the
// menu and the property rows, then undone and redone; each time the project must save the very
// bytes it saved before the action and after it.
#include "content/DynGraphik.h"
#include "data/CloneTable.h"
#include "designer/GeneratorToolBar.h"
#include "designer/PanelMenu.h"
#include "designer/PickerImage.h"
#include "designer/UndoHistory.h"
#include "grids/DynEdit.h"
#include "grids/DynSTStrGrid.h"
#include "objects/BilderListe.h"
#include "objects/DynRichEdit.h"
#include "objects/DynTextEditor.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "platform/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "report/DynPrintTabelle.h"
#include "tests/common/DesignerFixture.h"
#include "tests/common/DesignerDriver.h"
#include "tests/common/SqlSetup.h"
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

class Undo : public DesignerFixture {
public:
    // The table of actions reaches the designer as the tests do.
    using DesignerFixture::d;
    using DesignerFixture::form;
    using DesignerFixture::work;

    // Runs the fixture's own setup first, then requires a started designer. The ASSERT only ends
    // SetUp, so later lines and the test body still run after a failed start. WorkDir is set to
    // the fixture's folder, and the designer's menu is kept in menu for the helpers below.
    void SetUp() override
    {
        DesignerFixture::SetUp();
        ASSERT_NE(StartDesigner(), nullptr);
        WorkDir = work;
        menu = d->Menu;
    }

    void TearDown() override
    {
        // The project frees its data sources before their query goes.
        DesignerFixture::TearDown();
        query.reset();
    }

    // What the project writes into its file now.
    QByteArray Saved()
    {
        // Each call overwrites the same file and returns all of its bytes, so two results compare
        // equal only when everything the project writes is identical. The checks are EXPECTs
        // because the helper returns a value; after a failed open it returns whatever readAll
        // gives.
        const QString file = work + QStringLiteral("state.KvR");
        EXPECT_TRUE(d->Project->SaveProject(file));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Counts the entries on the history stack. The tests compare the count before and after an
    // action to prove that it added exactly one step.
    int Steps() const { return d->History->Stack.count(); }

    void Pick(TMenuCaption* caption, QAction* item, QMenu* sub = nullptr)
    {
        // The designer's window is made active first, so the menu entry is picked there and not in
        // whatever window last had focus.
        QApplication::setActiveWindow(window.get());
        DesignerDriver::PickEntry(caption, item, sub);
    }

    // A key with the designer's window active, pressed on the widget (the object list when none).
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* on = nullptr)
    {
        QApplication::setActiveWindow(window.get());
        // With no target, the keys go to the object list after it takes focus. Shortcuts such as
        // Ctrl+Z and Ctrl+Y therefore reach the designer without passing through a selected
        // object's own key handling.
        if (!on) {
            on = d->ObjectCombo;
            on->setFocus();
        }
        QTest::keyClick(on, Qt::Key(key), mods);
        // Pending events are run so the effect of the key is in place before the caller checks
        // anything.
        QCoreApplication::processEvents();
    }

    // moves is the number of intermediate mouse moves; ALongDragIsOneStep passes 60 to prove that
    // many moves still make one step.
    static void Drag(QWidget* w, QPoint from, QPoint to, int moves = 2) { DesignerDriver::Drag(w, from, to, moves); }

    // Chooses an "Add object" entry and drags its outline on the form (or another container);
    // returns what was made.
    template <class T>
    T* Place(int kind, QPoint from, QPoint to, QMenu* sub = nullptr, TDynMultiPanel* in = nullptr)
    {
        // Targets the form unless another container is given, as UndoTheForm... does with the
        // second form.
        TDynMultiPanel* container = in ? in : form;
        // Takes the children before the drag so NewChild can find the object the drag made by
        // comparing against this list.
        const std::vector<TComponent*> before = container->Children->All();
        Pick(menu->AddCaption, menu->KindItems.at(kind), sub);
        Drag(container, from, to);
        T* made = DesignerDriver::NewChild<T>(container, before);
        // A failed placement is recorded but not fatal, and null comes back to the caller.
        if (!made)
            ADD_FAILURE() << "nothing was made for kind " << kind;
        return made;
    }

    // Drags the panel's outline from (300,100) to (500,250), giving a panel of about 200 by 150
    // that the move and resize actions then grab.
    TDynRichEdit* MakePanel() { return Place<TDynRichEdit>(pkPanel, {300, 100}, {500, 250}); }

    // A click on an object selects it and gives it the keyboard.
    void ClickOn(QWidget* w, QPoint at = {5, 5})
    {
        QApplication::setActiveWindow(window.get());
        // The default point (5,5) lies just inside the object's top-left corner, so the click
        // lands on the object itself.
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    }

    // The row helpers find a property row by its name, such as "CwidthEdit". Choose picks an index
    // in the list that the last clicked row opened.
    void Click(const char* rowName) { DesignerDriver::ClickRow(d, rowName); }
    void Type(const char* rowName, const QString& text) { DesignerDriver::TypeRow(d, rowName, text); }
    void Choose(int index) { DesignerDriver::ChooseItem(d, index); }

    // A picture file of the test's own.
    QString PictureFile()
    {
        // Always the same name in the work folder. DeleteAnObjectWhoseEmbeddedPictureFileIsGone
        // removes it by that name after loading it.
        const QString file = work + QStringLiteral("dot.bmp");
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(file, "BMP"));
        return file;
    }

    // A table of the host as the project's data source "People".
    void AddDataSource()
    {
        // Builds a one-row SQLite file, then an alias file that names it under "UNDO". The
        // session's work folder is set to the folder holding both files, and the query opens
        // through that alias.
        RunSql(dir.filePath(QStringLiteral("people.sqlite")),
               {QStringLiteral("CREATE TABLE People (Id INTEGER PRIMARY KEY, Name TEXT)"),
                QStringLiteral("INSERT INTO People VALUES (1, 'Smith')")});
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[UNDO]\nDriver=SQLITE\nPath=people.sqlite\n");
        ini.close();
        Session().SetWorkDir(dir.path());
        query = std::make_unique<TQuery>();
        ASSERT_TRUE(query->SetDatabaseName(QStringLiteral("UNDO")));
        query->SetSQL({QStringLiteral("SELECT * FROM People")});
        ASSERT_TRUE(query->Open());
        // The source refers to the fixture's query as its data set, which is why TearDown resets
        // query only after the project is gone.
        auto* source = new TCloneDataSource(nullptr);
        source->Name = QStringLiteral("People");
        source->Kind = HostQuery;
        source->DataSet = query.get();
        d->Project->DataSources.Add(source);
    }

    // Objects that Prepare makes and Act then uses; file passes a path from Prepare to Act in the
    // same way.
    TPanelMenu* menu = nullptr;
    TDynRichEdit* panel = nullptr;
    TDynPanel* other = nullptr;
    QString file;
    std::unique_ptr<TQuery> query;
};

// ---- every action: done, undone, redone ----

struct Action {
    // Also the name of the generated test, so each name must be unique and usable as a test name.
    const char* Name;
    // May be null when the action needs nothing made first.
    std::function<void(Undo&)> Prepare;
    // Does the action and returns the name of its step.
    std::function<QString(Undo&)> Act;
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const Action& a, std::ostream* os)
{
    *os << a.Name;
}

// Each Act must change the saved bytes and add exactly one history step. The name it returns must
// match the text after "Undo " and "Redo " on the menu items.
const Action Actions[] = {
    {"PlacePanel", nullptr,
     [](Undo& t) { return QStringLiteral("Insert ") + t.MakePanel()->Name; }},
    {"NewForm", nullptr,
     [](Undo& t) {
         t.Pick(t.menu->AddCaption, t.menu->NewFormItem);
         // Form(1) is the form just added, after the starting form at index 0.
         return QStringLiteral("Insert ") + t.d->Project->Form(1)->Name;
     }},
    {"MoveWithTheMouse", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         // Grabs the panel inside its body and moves it 40 pixels right and 30 down.
         Undo::Drag(t.panel, {50, 50}, {90, 80});
         return QStringLiteral("Move ") + t.panel->Name;
     }},
    {"MoveWithTheMouseOnAPageAtHalfSize",
     [](Undo& t) {
         t.panel = t.MakePanel();
         // (700,1000) is a point on the form outside the panel, so the form is selected and its
         // rows, zoom among them, are shown.
         t.ClickOn(t.form, {700, 1000});
         t.Click("Czoom");
         t.Choose(3); // 50 %
         ASSERT_EQ(ZoomFactor, 0.5);
     },
     [](Undo& t) {
         // The same kind of drag as above, with the zoom set in Prepare still active.
         Undo::Drag(t.panel, {20, 20}, {45, 35});
         return QStringLiteral("Move ") + t.panel->Name;
     }},
    {"ResizeWithTheMouse", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         // Two pixels inside the bottom-right corner. For a 200 by 150 panel that is (198,148),
         // dragged to (228,168).
         const QPoint corner(t.panel->Width() - 2, t.panel->Height() - 2);
         Undo::Drag(t.panel, corner, corner + QPoint(30, 20));
         return QStringLiteral("Resize ") + t.panel->Name;
     }},
    {"MoveWithTheKeys", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         t.ClickOn(t.panel);
         // Four arrow presses in a row; the test body requires that they add a single Move step.
         for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
             t.Key(key, Qt::NoModifier, t.panel);
         return QStringLiteral("Move ") + t.panel->Name;
     }},
    {"ResizeWithTheKeys", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         t.ClickOn(t.panel);
         // Shift with the arrows resizes instead of moving; the two presses must again make one
         // Resize step.
         t.Key(Qt::Key_Left, Qt::ShiftModifier, t.panel);
         t.Key(Qt::Key_Up, Qt::ShiftModifier, t.panel);
         return QStringLiteral("Resize ") + t.panel->Name;
     }},
    {"TypedWidth", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         t.ClickOn(t.panel);
         t.Type("CwidthEdit", QStringLiteral("30"));
         return QStringLiteral("Width ") + t.panel->Name;
     }},
    {"FixRow", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         t.ClickOn(t.panel);
         t.Click("Cfixieren");
         return QStringLiteral("Fix ") + t.panel->Name;
     }},
    {"ColourDialog", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         t.ClickOn(t.panel);
         // The answer is queued before the click because the colour dialog opens, and must be
         // answered, while the click on the row is still running.
         TScriptedDialogs::Answer red;
         red.color = clRed;
         ScriptedDialogs()->Queue(red);
         t.Click("CColor");
         return QStringLiteral("Color ") + t.panel->Name;
     }},
    {"FontDialog", [](Undo& t) { t.other = t.Place<TDynEdit>(pkEditfield, {300, 300}, {420, 340}); },
     [](Undo& t) {
         t.ClickOn(t.other, {1, 1});
         TScriptedDialogs::Answer a;
         // The font answer also carries a colour, so both come from one dialog.
         a.font = QFont(QStringLiteral("DejaVu Sans"), 14);
         a.color = clBlue;
         ScriptedDialogs()->Queue(a);
         t.Click("CFont");
         return QStringLiteral("Font ") + t.other->Name;
     }},
    {"AlignmentList", [](Undo& t) { t.other = t.Place<TDynEdit>(pkEditfield, {300, 300}, {420, 340}); },
     [](Undo& t) {
         t.ClickOn(t.other, {1, 1});
         t.Click("CTextAusrichtungH");
         t.Choose(2);
         return QStringLiteral("Alignment horz. ") + t.other->Name;
     }},
    {"FillStylePicker", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         t.ClickOn(t.panel);
         // Two samples clicked in one picker: one step.
         ScriptedDialogs()->QueueModal([](QDialog& w) {
             if (auto* picker = w.findChild<TPickerImage*>()) {
                 QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(50, 50));
                 QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(90, 50));
             }
             // Returning Accepted makes the dialog keep the last sample chosen.
             return int(QDialog::Accepted);
         });
         t.Click("CBrushStyleImage");
         return QStringLiteral("Background ") + t.panel->Name;
     }},
    {"TextEditorSession", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         t.ClickOn(t.panel);
         ScriptedDialogs()->QueueModal([](QDialog& w) {
             // Types, switches to bold, types more and applies, all in one editor session that
             // must give one Text step.
             if (auto* e = w.findChild<TTextEditor*>()) {
                 QTest::keyClicks(e->Editor, QStringLiteral("Hello"));
                 QTest::mouseClick(e->ToolButton(e->BoldButton), Qt::LeftButton);
                 QTest::keyClicks(e->Editor, QStringLiteral(" world"));
                 QTest::mouseClick(e->ApplyButton, Qt::LeftButton);
             }
             // Passes on whatever result the dialog has after Apply, instead of forcing one.
             return w.result();
         });
         t.Click("CText");
         return QStringLiteral("Text ") + t.panel->Name;
     }},
    {"LoadPicture", [](Undo& t) { t.panel = t.MakePanel(); t.file = t.PictureFile(); },
     [](Undo& t) {
         t.ClickOn(t.panel);
         t.Click("CPicture");
         // The file name is queued after the row opens its list and before the choice, because
         // choosing entry 0 is what asks for the file.
         ScriptedDialogs()->QueueText(t.file);
         t.Choose(0);
         EXPECT_NE(t.panel->Picture, nullptr);
         return QStringLiteral("Load picture ") + t.panel->Name;
     }},
    {"HeaderBand", nullptr,
     [](Undo& t) {
         t.ClickOn(t.form, {700, 1000});
         t.Click("CHeader");
         EXPECT_TRUE(t.form->HeaderOn);
         return QStringLiteral("Header ") + t.form->Name;
     }},
    {"DataSourceOfTheForm", [](Undo& t) { t.MakePanel(); t.AddDataSource(); },
     [](Undo& t) {
         t.ClickOn(t.form, {700, 1000});
         t.Click("CDataSource");
         // Index 1 of the data source list; the EXPECT below shows that it bound a source.
         t.Choose(1);
         EXPECT_NE(t.form->DataSource, nullptr);
         return QStringLiteral("Database ") + t.form->Name;
     }},
    {"DataSourceOfADatafield",
     [](Undo& t) {
         t.other = t.Place<TDynPanel>(pkDatafield, {300, 300}, {420, 340});
         t.AddDataSource();
     },
     [](Undo& t) {
         t.ClickOn(t.other, {2, 2});
         t.Click("CDataSource");
         t.Choose(1);
         EXPECT_NE(t.other->DataSource, nullptr);
         return QStringLiteral("Database ") + t.other->Name;
     }},
    {"StoredTextGridColumns",
     [](Undo& t) { t.other = t.Place<TDynSTStrGrid>(pkStandardGrid, {300, 300}, {600, 450}, t.menu->GridsMenu); },
     [](Undo& t) {
         t.ClickOn(t.other, {2, 2});
         t.Type("CColumns", QStringLiteral("6"));
         EXPECT_EQ(static_cast<TDynSTStrGrid*>(t.other)->Columns, 6);
         return QStringLiteral("Columns ") + t.other->Name;
     }},
    {"PlaceAReport", nullptr,
     [](Undo& t) {
         auto* report = t.Place<TPrintTabelle>(pkDBReport, {100, 300}, {500, 500});
         // Placing a report also records it as the form's report table.
         EXPECT_EQ(t.form->ReportTable, report);
         // A failed placement gives null, so the name is read only when the report exists.
         return QStringLiteral("Insert ") + (report ? report->Name : QString());
     }},
    {"GroupAReport",
     [](Undo& t) {
         t.other = t.Place<TPrintTabelle>(pkDBReport, {100, 300}, {500, 500});
         t.AddDataSource();
         // The report's first child is clicked to show its rows; the data source chosen there is
         // then checked on the report itself.
         t.ClickOn(t.other->Children->Panel(0), {2, 2});
         t.Click("CDataSource");
         t.Choose(1);
         ASSERT_NE(t.other->DataSource, nullptr);
     },
     [](Undo& t) {
         t.ClickOn(t.other->Children->Panel(0), {2, 2});
         t.Click("CGroup");
         t.Choose(1);
         EXPECT_EQ(static_cast<TPrintTabelle*>(t.other)->GroupLevel, 1);
         return QStringLiteral("Grouping ") + t.other->Name;
     }},
    {"ProjectDate", nullptr,
     [](Undo& t) {
         t.Pick(t.menu->EditCaption, t.menu->ProjectOptionsItem);
         // The name is read after the options are picked and before the date is typed, since the
         // step is named after the project.
         const QString name = t.d->Project->Name;
         t.Type("CDatum", QStringLiteral("2003-02-01"));
         return QStringLiteral("Date ") + name;
     }},
    {"CopyAndPaste", [](Undo& t) { t.panel = t.MakePanel(); },
     [](Undo& t) {
         t.ClickOn(t.panel);
         // Ctrl+C copies the selected panel; the form is then selected so Ctrl+V pastes onto it,
         // and the copy becomes the form's last child.
         t.Key(Qt::Key_C, Qt::ControlModifier);
         t.ClickOn(t.form, {700, 1000});
         t.Key(Qt::Key_V, Qt::ControlModifier);
         return QStringLiteral("Paste ") + t.form->Children->Panel(t.form->Children->Count() - 1)->Name;
     }},
    {"CutAPanelWithAnObjectInside",
     [](Undo& t) {
         t.panel = t.MakePanel();
         // The edit field is made inside the panel directly, without the menu, from the outline
         // set in DrawRect just before.
         DrawRect = TDrawRect{0, 0, 0, 0, 20, 20, 120, 60};
         t.d->CreateObject(pkEditfield, t.panel);
     },
     [](Undo& t) {
         t.ClickOn(t.panel);
         // The name is kept before the cut because the panel is gone afterwards.
         const QString name = t.panel->Name;
         QTest::mouseClick(t.d->ToolBar->CutButton, Qt::LeftButton);
         return QStringLiteral("Cut ") + name;
     }},
    {"DeleteTheObjectInsideAPanel",
     [](Undo& t) {
         t.panel = t.MakePanel();
         DrawRect = TDrawRect{0, 0, 0, 0, 20, 20, 120, 60};
         t.d->CreateObject(pkEditfield, t.panel);
         // The panel's first child is the edit field just made.
         t.other = t.panel->Children->Panel(0);
     },
     [](Undo& t) {
         t.ClickOn(t.other, {1, 1});
         const QString name = t.other->Name;
         // Delete is sent to the object list while the inner field is selected, so only that field
         // goes.
         t.Key(Qt::Key_Delete);
         return QStringLiteral("delete ") + name;
     }},
    {"DeleteASecondForm", [](Undo& t) { t.Pick(t.menu->AddCaption, t.menu->NewFormItem); },
     [](Undo& t) {
         const QString name = t.d->Project->Form(1)->Name;
         t.Key(Qt::Key_Delete); // the new form is selected
         // Only the starting form must remain.
         EXPECT_EQ(t.d->Project->FormCount(), 1);
         return QStringLiteral("delete ") + name;
     }},
    {"MoveAShape",
     [](Undo& t) { t.other = t.Place<TDynGraphik>(pkRectangle, {300, 400}, {400, 500}, t.menu->GraficMenu); },
     [](Undo& t) {
         // The drag is given to the form at (350,450), the centre of the rectangle placed from
         // (300,400) to (400,500).
         Undo::Drag(t.form, {350, 450}, {390, 470});
         return QStringLiteral("Move ") + t.other->Name;
     }},
    {"LoadObjectFile",
     [](Undo& t) {
         auto* edit = t.Place<TDynEdit>(pkEditfield, {300, 300}, {420, 340});
         t.file = t.work + QStringLiteral("Edit.KvO");
         // The saved object file is what Act loads back through the file menu, answering the file
         // prompt with the queued name.
         ASSERT_TRUE(TObjectList::SaveObjectToFile(edit, t.file));
     },
     [](Undo& t) {
         ScriptedDialogs()->QueueText(t.file);
         t.Pick(t.menu->FileCaption, t.menu->LoadObjectItem);
         return QStringLiteral("Load object ") + t.form->Children->Panel(t.form->Children->Count() - 1)->Name;
     }},
    {"DeleteAnObjectWhoseEmbeddedPictureFileIsGone",
     [](Undo& t) {
         t.panel = t.MakePanel();
         // Embedding is switched on in both the project and the shared context before the picture
         // is loaded.
         t.d->Project->EmbedPictures = true;
         ProjectContext().EmbedPictures = true;
         t.ClickOn(t.panel);
         t.Click("CPicture");
         ScriptedDialogs()->QueueText(t.PictureFile());
         t.Choose(0);
         ASSERT_NE(t.panel->Picture, nullptr);
         // The picture's file is removed once it is loaded, so deleting the panel, and undoing and
         // redoing that, must work without the file.
         QFile::remove(t.work + QStringLiteral("dot.bmp"));
     },
     [](Undo& t) {
         t.ClickOn(t.panel);
         const QString name = t.panel->Name;
         t.Key(Qt::Key_Delete);
         return QStringLiteral("delete ") + name;
     }},
};

// Joins the fixture with an Action parameter so each table entry runs as its own test.
class UndoAction : public Undo, public testing::WithParamInterface<Action> {};

TEST_P(UndoAction, IsOneStepThatUndoAndRedoTakeBackAndDoAgain)
{
    const Action& a = GetParam();
    if (a.Prepare)
        a.Prepare(*this);
    // An ASSERT inside Prepare only returns from the lambda, so the fatal failure is checked here
    // to stop before the action.
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = Saved();
    const int steps = Steps();
    const QString step = a.Act(*this);
    const QByteArray after = Saved();
    // A no-op action would make every later byte comparison pass trivially, so it ends the test
    // here.
    ASSERT_NE(after, before) << "the action changed nothing";
    EXPECT_EQ(Steps(), steps + 1);
    // Modified is the designer's unsaved-changes flag.
    EXPECT_TRUE(Modified);

    // First round: undo through the menu and redo with Ctrl+Y, each checked against the bytes and
    // against the step name on the other menu item.
    Pick(menu->EditCaption, menu->UndoItem);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(menu->RedoItem->text(), QStringLiteral("Redo ") + step);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Saved(), after);
    EXPECT_EQ(menu->UndoItem->text(), QStringLiteral("Undo ") + step);
    // And once more, from the keys alone.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Saved(), before);
    // Ctrl+Shift+Z has to redo as well as Ctrl+Y.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Saved(), after);
}

// Tests are named after each Action's Name.
INSTANTIATE_TEST_SUITE_P(EveryAction, UndoAction, testing::ValuesIn(Actions),
                         [](const testing::TestParamInfo<Action>& info) { return std::string(info.param.Name); });

// ---- the history itself ----

TEST_F(Undo, ALongDragIsOneStep)
{
    TDynRichEdit* p = MakePanel();
    const int steps = Steps();
    const QPoint at(p->pleft, p->ptop);
    // Sixty intermediate moves over a 200 by 100 pixel drag; the history must still gain one step.
    Drag(p, {50, 50}, {250, 150}, 60);
    EXPECT_EQ(p->pleft, at.x() + 200);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(menu->UndoItem->text(), QStringLiteral("Undo Move ") + p->Name);
    Pick(menu->EditCaption, menu->UndoItem);
    // Undo may give back a different object than p, so the panel is looked up again at index 2,
    // behind the form's first two children.
    auto* back = dynamic_cast<TDynRichEdit*>(form->Children->Panel(2));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QPoint(back->pleft, back->ptop), at);
    // Undo also selects the object it restored.
    EXPECT_EQ(SelectedObject, back);
}

TEST_F(Undo, SavingMarksTheCleanStateAndReopeningStartsWithoutHistory)
{
    EXPECT_FALSE(menu->UndoItem->isEnabled());
    // The title has two spaces and, with nothing saved yet, "Untitled"; an unsaved change adds
    // "*".
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Project  Untitled"));
    TDynRichEdit* p = MakePanel();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Project  Untitled*"));
    const QString file = work + QStringLiteral("Clean.KvR");
    // Ctrl+S asks for a file name, which the queued text answers.
    ScriptedDialogs()->QueueText(file);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(window->windowTitle(), "Project  " + file);

    // Away from the saved state and back to it: the mark follows.
    Drag(p, {50, 50}, {90, 80});
    EXPECT_TRUE(Modified);
    EXPECT_EQ(window->windowTitle(), "Project  " + file + "*");
    // Undoing the drag returns to the saved bytes, so Modified clears; undoing once more, past the
    // save, sets it again, and redo clears it.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(window->windowTitle(), "Project  " + file);
    Key(Qt::Key_Z, Qt::ControlModifier); // before the save: the panel goes
    EXPECT_TRUE(Modified);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(Modified);

    // A change the history does not keep (the zoom) stays a change to save, whatever is undone.
    ClickOn(form, {700, 1000});
    Click("Czoom");
    Choose(3); // 50 %
    EXPECT_TRUE(Modified);
    Key(Qt::Key_Y, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier); // the saved state again
    EXPECT_TRUE(Modified);

    // Reopened, the project has nothing to undo or redo.
    ScriptedDialogs()->QueueText(file);
    // Answers No to the question the open raises, since the project has unsaved changes at this
    // point.
    ScriptedDialogs()->QueueResult(mrNo);
    Pick(menu->FileCaption, menu->OpenItem);
    EXPECT_EQ(d->Project->Title, file);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(Modified);
    // The Edit menu is opened so its items show their current state, then closed again.
    QTest::mouseClick(menu->EditCaption, Qt::LeftButton);
    EXPECT_FALSE(menu->UndoItem->isEnabled());
    EXPECT_FALSE(menu->RedoItem->isEnabled());
    EXPECT_EQ(menu->UndoItem->text(), QStringLiteral("Undo"));
    menu->EditPopup->close();
    const QByteArray opened = Saved();
    // With an empty history, Ctrl+Z must leave the project's bytes as they are.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Saved(), opened);
}

TEST_F(Undo, UndoAndRedoBringTheFormOfTheirStepToFront)
{
    MakePanel();
    Pick(menu->AddCaption, menu->NewFormItem);
    TDynDBForm* second = d->Project->Form(1);
    ASSERT_EQ(CurrentForm, second);
    auto* p = Place<TDynRichEdit>(pkPanel, {100, 100}, {200, 200}, nullptr, second);
    ASSERT_NE(p, nullptr);
    const QString name = p->Name;
    QTabBar* tabs = d->Project->PageControl->tabBar();
    // Switches back to the first form so the undo below has to bring the second form forward by
    // itself.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(CurrentForm, form);

    Pick(menu->EditCaption, menu->UndoItem);
    EXPECT_EQ(CurrentForm, second);
    EXPECT_EQ(d->Project->PageControl->currentIndex(), 1);
    // After the undo, the second form holds only its two starting children and is itself selected.
    EXPECT_EQ(second->Children->Count(), 2); // header and footer
    EXPECT_EQ(SelectedObject, second);
    // Again the first form is shown before redoing, so redo too must switch forms and show the
    // restored panel.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(CurrentForm, second);
    ASSERT_EQ(second->Children->Count(), 3);
    EXPECT_EQ(second->Children->Panel(2)->Name, name);
    EXPECT_TRUE(second->Children->Panel(2)->isVisible());
}

TEST_F(Undo, TheOldestStepsGoPastTheLimit)
{
    TDynRichEdit* p = MakePanel();
    const int left = p->pleft;
    // Five more changes than the history keeps, each moving the panel one pixel right.
    for (int i = 0; i < TUndoHistory::StepLimit + 5; ++i)
        d->History->Change(p, QStringLiteral("Step"), [p] { p->Setpleft(p->pleft + 1); });
    EXPECT_EQ(Steps(), TUndoHistory::StepLimit);
    while (d->History->CanUndo())
        d->History->Undo();
    // Looked up again because undo may replace the object.
    p = dynamic_cast<TDynRichEdit*>(form->Children->Panel(2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pleft, left + 5);
}

} // namespace
