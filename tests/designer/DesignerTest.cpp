/*
 * Tests the designer window's start and its configuration. Quit destroys the host, which writes
 * Kivo.cnf, and the next Start builds a new designer that reads it back. The tests cover defaults
 * on a first start, colour, autosave, recent files and position surviving a restart, truncated
 * files being ignored, moving and sizing with the mouse, and the eight handles around a selected
 * object. The work directory always comes from the program, not from the file.
 */
#include "objects/MovePanel.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "tests/common/DesignerFixture.h"
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Start and Quit are used in pairs: each Start expects the previous designer to be gone.
class Designer : public DesignerFixture {
protected:
    TObjectgenerator* Start() { return StartDesigner(); }
    // Resetting the host ends the designer, and with it the configuration is written, as the file
    // check after Quit shows.
    void Quit() { host.reset(); }
    QString ConfigFile() const { return dir.filePath("Kivo.cnf"); }
};
} // namespace

TEST_F(Designer, FirstStartWithoutConfiguration)
{
    TObjectgenerator* d = Start();
    ASSERT_NE(d, nullptr);
    // With no configuration, the window takes these default bounds, the help colour and no
    // autosave.
    EXPECT_EQ(d->BoundsRect(), TRect(5, 10, 197, 390));
    EXPECT_EQ(DesignerColor, clInfoBk);
    EXPECT_FALSE(RulersVisible);
    EXPECT_FALSE(HelpLinesVisible);
    EXPECT_FALSE(d->AutosaveOn);
    EXPECT_EQ(d->AutosaveTimer, nullptr);
    EXPECT_EQ(d->RecentFiles.Count(), 6);
    EXPECT_EQ(d->Name, QStringLiteral("Objectgenerator"));
    EXPECT_EQ(LanguageIndex, 1);
    EXPECT_EQ(LanguageNames[0], QStringLiteral("English"));
    ASSERT_NE(d->Project, nullptr);
    EXPECT_EQ(d->Project->FormCount(), 1);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(d->BackupFileName, WorkDir + QStringLiteral("tmpBackUp.~~KVR"));
    // At a first start without a printer, the warning is among the texts of the scripted dialogs.
    EXPECT_TRUE(ScriptedDialogs()->Texts().contains(NoPrinterWarning));
}

TEST_F(Designer, ConfigurationSurvivesARestartAndWorkDirStaysTheProgramsOwn)
{
    TObjectgenerator* d = Start();
    d->SetColor(clAqua);
    d->SetAutosave(true);
    d->RecentFiles.SetString(0, dir.filePath("&a.KvR"));
    // Moved off the form's left edge with the mouse by its top strip.
    QTest::mousePress(d->OuterTopPanel, Qt::LeftButton, {}, QPoint(40, 5));
    QTest::mouseMove(d->OuterTopPanel, QPoint(340, 195));
    QTest::mouseRelease(d->OuterTopPanel, Qt::LeftButton, {}, QPoint(340, 195));
    const QPoint moved = d->pos();
    // The mouse moved by (300, 190) from the strip, so the window goes from its default (5, 10) to
    // (305, 200).
    ASSERT_EQ(moved, QPoint(305, 200));
    Quit();
    ASSERT_TRUE(QFile::exists(ConfigFile()));
    // Whatever work directory the file names, the program's own wins.
    const QString programDir = WorkDir;
    d = Start();
    EXPECT_EQ(DesignerColor, clAqua);
    EXPECT_TRUE(d->AutosaveOn);
    ASSERT_NE(d->AutosaveTimer, nullptr);
    // Autosave switched on makes a timer with a 200000 ms interval, that is every 200 seconds.
    EXPECT_EQ(d->AutosaveTimer->interval(), 200000);
    EXPECT_EQ(d->RecentFiles.Strings(0), dir.filePath("&a.KvR"));
    EXPECT_EQ(d->pos(), moved); // it comes back where it was left
    EXPECT_EQ(WorkDir, programDir);
    // A place off the screen (a smaller screen now) is brought back onto it.
    d->move(5000, 3000);
    Quit();
    d = Start();
    // A saved place of (5000, 3000) lies off the 1280 by 1024 screen, so it is put 40 pixels in
    // from its bottom right corner.
    EXPECT_EQ(d->pos(), QPoint(1280 - 40, 1024 - 40));
}

TEST_F(Designer, TruncatedConfigurationChangesNothing)
{
    TObjectgenerator* d = Start();
    d->SetColor(clAqua);
    d->SetAutosave(true);
    Quit();
    QFile f(ConfigFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    // The lengths cut the file to nothing, to short prefixes, to half and to one byte short; each
    // must give the defaults.
    for (int len : {0, 3, 4, 9, static_cast<int>(whole.size()) / 2, static_cast<int>(whole.size()) - 1}) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole.left(len));
        f.close();
        // Globals are reset before each start, so values from the previous designer cannot pass
        // for values read from the file.
        InitVariables(dir.path());
        FillTextDefaults();
        d = Start();
        EXPECT_EQ(DesignerColor, clInfoBk) << len;
        EXPECT_FALSE(d->AutosaveOn) << len;
        EXPECT_EQ(d->BoundsRect(), TRect(5, 10, 197, 390)) << len;
        host.reset(); // writes a whole file again
        // The whole file is written back, so each length is cut from the same complete file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole);
        f.close();
    }
}

TEST_F(Designer, DraggedByItsTopStripAndSizedOnlyInHeight)
{
    TObjectgenerator* d = Start();
    const QPoint start = d->pos();
    QTest::mousePress(d->OuterTopPanel, Qt::LeftButton, {}, QPoint(40, 5));
    QTest::mouseMove(d->OuterTopPanel, QPoint(140, 65));
    QTest::mouseRelease(d->OuterTopPanel, Qt::LeftButton, {}, QPoint(140, 65));
    // The window moves by exactly the mouse's (100, 60).
    EXPECT_EQ(d->pos(), start + QPoint(100, 60));
    // The bottom edge changes the height; the width snaps to TotalWidth + 20 or + 40.
    const int w = d->Width(), h = d->Height();
    QTest::mousePress(d, Qt::LeftButton, {}, QPoint(w / 2, h - 2));
    QTest::mouseMove(d, QPoint(w / 2, h + 48));
    QTest::mouseRelease(d, Qt::LeftButton, {}, QPoint(w / 2, h + 48));
    EXPECT_EQ(d->Height(), h + 50);
    EXPECT_TRUE(d->Width() == d->TotalWidth + 20 || d->Width() == d->TotalWidth + 40) << d->Width();
}

TEST_F(Designer, SelectedObjectGetsEightHandlesAroundIt)
{
    TObjectgenerator* d = Start();
    TDynDBForm* form = d->Project->Form(0);
    DrawRect = TDrawRect{0, 0, 0, 0, 100, 120, 200, 180};
    CurrentForm = form;
    auto* o = new TDynRichEdit(form, form);
    form->Children->Add(o);
    o->show();
    o->UpdateLayout();
    o->Select();
    ASSERT_EQ(SelectedObject, o);
    // at is the object's top left corner in HostPanel coordinates, where the handles are placed.
    const QPoint at = o->mapTo(window.get(), QPoint(0, 0)) - d->HostPanel->mapTo(window.get(), QPoint(0, 0));
    for (TMovePanel* h : d->Handles)
        EXPECT_TRUE(h->isVisible());
    // Handle 1 sits 3 pixels above and to the left of the object.
    EXPECT_EQ(d->Handles[1]->pos(), at + QPoint(-3, -3));
    const int hw = d->Handles[0]->width();
    // Top left at (X + 1, Y + 1) of the place less four; the bottom right one handle width beyond.
    EXPECT_EQ(d->Handles[3]->pos(), QPoint(at.x() - 3 + o->Width() + hw - 4, at.y() - 4 + o->Height() + hw - 4));
    d->HideHandles();
    EXPECT_FALSE(d->Handles[0]->isVisible());
}
