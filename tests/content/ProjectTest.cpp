// Projects and their forms: the page, the zoom, the print modes and the project file, with the
// header and footer every database form has.
#include "content/Header.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/DynMultiPanel.h"
#include "objects/DynRichEdit.h"
#include "objects/BImage.h"
#include "shell/Texts.h"
#include "objects/ObjectList.h"
#include "objects/RScrollBox.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/MemoryStream.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "shell/Variable.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Each test starts from variables in a fresh temporary directory, default texts, a fixed designer
// version, a 96 dpi 1280 by 1024 screen and a reset printer. A host widget serves as the projects'
// parent.
class Projects : public testing::Test {
protected:
    void SetUp() override
    {
        InitVariables(dir.path());
        FillTextDefaults();
        // The version number and its date are written at the start of a saved file. The save test
        // reads them back as 0.1 and 37519.0.
        DesignerVersion = {QStringLiteral("beta"), 0.1, DateToDateTime(QDate(2002, 9, 20))};
        TScreen::Override(96, 1280, 1024);
        TPrinter::Get().Reset();
        TakePrinterMetrics(); // A4 at 180 dpi
        ScriptedDialogs()->Reset();
        host = std::make_unique<QWidget>();
        host->resize(1000, 700);
    }
    void TearDown() override
    {
        host.reset();
        // The zoom test installs a host area function; clearing it here keeps that function from
        // reaching later tests.
        TDynForm::HostAreaProvider() = nullptr;
        TScreen::ClearOverride();
    }
    QByteArray ReadFile(const QString& f)
    {
        QFile file(f);
        // A file that cannot be opened reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Two forms, nested containers, formatted rich text, header and footer switched on.
    void BuildSample(TDYNProject& p)
    {
        TDynDBForm* f1 = p.NewForm();
        DrawRect = TDrawRect{0, 0, 0, 0, 40, 60, 440, 360};
        auto* outer = new TDynRichEdit(f1, f1); // the designer's "Panel"
        f1->Children->Add(outer);
        outer->show();
        DrawRect = TDrawRect{0, 0, 0, 0, 20, 20, 220, 120};
        // The text panel is a child of the outer panel. It is saved nested and must come back with
        // the outer panel as its parent widget.
        auto* text = new TDynRichEdit(f1, outer);
        outer->Children->Add(text);
        text->show();
        text->EnsureRichText()->setHtml("<p><b>Bold</b> and <i>italic</i> <span style='color:#ff0000'>red</span></p>");
        text->LayoutLines();
        // Header and footer are each toggled on and their flags set, so the saved file carries
        // both as on.
        f1->Header->ToggleOn();
        f1->HeaderOn = true;
        f1->Footer->ToggleOn();
        f1->FooterOn = true;
        // A second, empty form is added; the load expects two.
        p.NewForm();
    }
    QTemporaryDir dir;
    std::unique_ptr<QWidget> host;
};
} // namespace

TEST_F(Projects, FormPageFollowsThePrinterPage)
{
    PageWidthDots = 2480;
    PageHeightDots = 3508;
    PrinterDpiX = PrinterDpiY = 300;
    TDYNProject p(nullptr, host.get());
    TDynDBForm* f = p.NewForm();
    // The page follows the printer. 2480 dots at 300 dpi are 8.27 inches, and times 96 screen dpi
    // that gives 793.6, rounded to 794. Likewise 3508 dots give 1122.6, rounded to 1123.
    EXPECT_EQ(f->pwidth, 794);
    EXPECT_EQ(f->pheight, 1123);
    EXPECT_EQ(f->Name, QStringLiteral("Form 1"));
    EXPECT_EQ(f->Header->Name, QStringLiteral("Form 1 Header"));
    EXPECT_EQ(f->Footer->Name, QStringLiteral("Form 1 Footer"));
    EXPECT_EQ(p.PageControl->tabText(0), QStringLiteral("Form 1"));
    EXPECT_EQ(CurrentForm, f);
}

TEST_F(Projects, ZoomFitsThePageAndIsLimited)
{
    PageWidthDots = 2480;
    PageHeightDots = 3508;
    PrinterDpiX = PrinterDpiY = 300;
    TDynForm::HostAreaProvider() = [] { return QSize(804, 600); }; // 800 x 600 after the 4-pixel allowance
    TDYNProject p(nullptr, host.get());
    TDynDBForm* f = p.NewForm();
    f->SetZoom(0);
    EXPECT_NEAR(f->ZoomPercent, 46.1, 0.01); // 600 / 1123 x 1.05 - 0.1
    // 794 times 0.461 is 366.03, truncated to 366.
    EXPECT_EQ(f->Width(), static_cast<int>(794 * 0.461));
    f->SetZoom(9); // "250"
    // The item labelled 250 yields 211.80 percent, not 250.
    EXPECT_NEAR(f->ZoomPercent, 211.80, 0.01);
    f->SetZoom(ZoomItem100);
    EXPECT_EQ(f->Width(), 794);
    EXPECT_EQ(f->pwidth, 794); // logical values survive the zoom changes
}

TEST_F(Projects, SerialPrintToggledTwiceLeavesGroupPrintOn)
{
    TDYNProject p(nullptr, host.get());
    TDynDBForm* f = p.NewForm();
    // The second toggle clears SerialPrint but leaves GroupPrint set.
    f->ToggleSerialPrint();
    f->ToggleSerialPrint();
    EXPECT_FALSE(f->SerialPrint);
    EXPECT_TRUE(f->GroupPrint);
}

TEST_F(Projects, SaveIntoMissingDirectoryNamesItAndWritesNothing)
{
    TDYNProject p(nullptr, host.get());
    p.NewForm();
    const QString missing = dir.filePath("nowhere");
    EXPECT_FALSE(p.SaveProject(missing + "/x.KvR"));
    // The message joins "Dir", the directory and " dont exist!", with no space after "Dir". No
    // file is created.
    EXPECT_EQ(ScriptedDialogs()->LastText(), QStringLiteral("Dir") + missing + QStringLiteral(" dont exist!"));
    EXPECT_FALSE(QFile::exists(missing + "/x.KvR"));
}

TEST_F(Projects, FileHeaderAndStableBytesOverSaveLoadSave)
{
    const QString a = dir.filePath("a.KvR"), b = dir.filePath("b.KvR");
    {
        // Each project lives in its own scope, so it is destroyed before the file is read or the
        // next project is built.
        TDYNProject p(nullptr, host.get());
        BuildSample(p);
        ASSERT_TRUE(p.SaveProject(a));
    }
    const QByteArray first = ReadFile(a);
    TMemoryStream s;
    s.SetData(first);
    // The file begins with two doubles: the designer version 0.1, then the date set in SetUp,
    // which reads back as 37519.0.
    EXPECT_DOUBLE_EQ(s.ReadDouble(), 0.1);
    EXPECT_DOUBLE_EQ(s.ReadDouble(), 37519.0);
    {
        TDYNProject p(nullptr, host.get());
        ASSERT_TRUE(p.LoadProject(a));
        ASSERT_EQ(p.FormCount(), 2);
        TDynDBForm* f1 = p.Form(0);
        EXPECT_TRUE(f1->HeaderOn);
        EXPECT_TRUE(f1->FooterOn);
        ASSERT_EQ(f1->Children->Count(), 3); // header, footer, the outer panel
        // Children 0 and 1 are the header and footer, so the outer panel is at index 2.
        TDynPanel* outer = f1->Children->Panel(2);
        ASSERT_EQ(outer->KindInfo.Code, kcRichEdit);
        ASSERT_EQ(outer->Children->Count(), 1);
        auto* text = dynamic_cast<TDynRichEdit*>(outer->Children->Panel(0));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->parentWidget(), outer);
        ASSERT_NE(text->RichText, nullptr);
        EXPECT_TRUE(text->RichText->toPlainText().contains("Bold and italic red"));
        ASSERT_TRUE(p.SaveProject(b));
    }
    // Everything but the stored file name is the same.
    QByteArray again = ReadFile(b);
    QByteArray firstNamed = first;
    firstNamed.replace(a.toUtf8(), b.toUtf8());
    again.replace(a.toUtf8(), b.toUtf8());
    ASSERT_EQ(again.size(), firstNamed.size());
    // A value of -1 means no byte differs. Otherwise the message shows 60 bytes in hex, starting
    // 40 before the first difference.
    int firstDiff = -1;
    for (int i = 0; i < again.size() && firstDiff < 0; ++i)
        if (again[i] != firstNamed[i])
            firstDiff = i;
    EXPECT_EQ(firstDiff, -1) << "first differing byte; before: "
                             << firstNamed.mid(std::max(0, firstDiff - 40), 60).toHex(' ').toStdString()
                             << "\nafter: " << again.mid(std::max(0, firstDiff - 40), 60).toHex(' ').toStdString();
}

TEST_F(Projects, HigherOrUnreadableVersionIsRefusedWithItsMessage)
{
    // A version that is no number passes no comparison, so it must not pass the check either.
    const QString a = dir.filePath("a.KvR");
    struct Case {
        double version;
        QString message;
    };
    // A stored version of 0.2, above the reader's 0.1, gives the bad-version text. NaN gives
    // Texts(567) filled with the file name.
    const Case cases[] = {
        {0.2, QStringLiteral("Bad version!0.2 of File. ") + a},
        {std::numeric_limits<double>::quiet_NaN(), Texts(567).arg(a)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        {
            TDYNProject p(nullptr, host.get());
            p.NewForm();
            // The version is changed only for the save and then put back, so the loader runs at
            // 0.1 against the stored value.
            DesignerVersion.Number = c.version;
            ASSERT_TRUE(p.SaveProject(a));
            DesignerVersion.Number = 0.1;
        }
        // Resetting the script here makes sure the message checked is the one from the load.
        ScriptedDialogs()->Reset();
        TDYNProject p(nullptr, host.get());
        EXPECT_FALSE(p.LoadProject(a));
        // One message with an OK button (no answer is scripted) that names the file.
        EXPECT_EQ(ScriptedDialogs()->LastText(), c.message);
        // A refused file leaves a new project with a single empty form.
        EXPECT_EQ(p.FormCount(), 1);
        EXPECT_EQ(p.Form(0)->Children->Count(), 2); // a new empty form: header and footer only
    }
}

TEST_F(Projects, TruncatedProjectLeavesAnEmptyNewProjectAndOneMessage)
{
    const QString a = dir.filePath("a.KvR");
    {
        TDYNProject p(nullptr, host.get());
        BuildSample(p);
        // A work directory is saved into the file. A failed load must not keep it; a complete load
        // must.
        p.ProjectWorkDir = dir.filePath("stored/");
        ASSERT_TRUE(p.SaveProject(a));
    }
    const QByteArray whole = ReadFile(a);
    const QString cut = dir.filePath("cut.KvR");
    // Cut points: empty, inside the first 8-byte double, just after both doubles, 40 bytes, a
    // third, a half, and all but the last byte. Each must fail with exactly one dialog naming the
    // file.
    for (int len : {0, 7, 16, 40, static_cast<int>(whole.size()) / 3, static_cast<int>(whole.size()) / 2,
                    static_cast<int>(whole.size()) - 1}) {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole.left(len));
        f.close();
        ScriptedDialogs()->Reset();
        TDYNProject p(nullptr, host.get());
        EXPECT_FALSE(p.LoadProject(cut)) << len;
        EXPECT_EQ(ScriptedDialogs()->ShownDialogs().size(), 1u) << len;
        EXPECT_TRUE(ScriptedDialogs()->LastText().contains(cut)) << len;
        ASSERT_EQ(p.FormCount(), 1) << len;
        EXPECT_EQ(p.Form(0)->Children->Count(), 2) << len;
        // The form of the failed read went with its page: one page, and the fresh form is the first.
        EXPECT_EQ(p.PageControl->count(), 1) << len;
        EXPECT_EQ(p.Form(0)->Name, QStringLiteral("Form 1")) << len;
        // Nor does the work directory of a file that could not be read stay.
        EXPECT_EQ(p.ProjectWorkDir, WorkDir) << len;
    }
    // Read whole, the project keeps the directory the file stored.
    TDYNProject p(nullptr, host.get());
    ASSERT_TRUE(p.LoadProject(a));
    EXPECT_EQ(p.ProjectWorkDir, dir.filePath("stored/"));
}

TEST_F(Projects, ObjectFileWithAFormThatBreaksOffLeavesTheProjectAsItWas)
{
    TDYNProject p(nullptr, host.get());
    p.NewForm();
    TDynDBForm* second = p.NewForm();
    // An object file of two forms, cut inside the second.
    const QString whole = dir.filePath("forms.KvO");
    {
        TObjectList source;
        // Appending the same form twice gives a file that holds two forms.
        source.AppendUnchecked(second);
        source.AppendUnchecked(second);
        ASSERT_TRUE(source.SaveToFile(whole));
        // The form is also one of p's forms and is used again below, so the list is unlinked
        // before it is destroyed.
        source.UnlinkAll();
    }
    const QByteArray bytes = ReadFile(whole);
    const QString cut = dir.filePath("cut.KvO");
    // Half the file plus 40 bytes cuts inside the second form; all but one byte cuts at its very
    // end.
    for (const int len : {static_cast<int>(bytes.size()) / 2 + 40, static_cast<int>(bytes.size()) - 1}) {
        SCOPED_TRACE(len);
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(len));
        f.close();
        ScriptedDialogs()->Reset();
        TObjectList target;
        EXPECT_FALSE(target.LoadFromFile(cut));
        EXPECT_EQ(ScriptedDialogs()->ShownDialogs().size(), 1u);
        // A failed read leaves the target list empty. The project keeps its own two forms, each on
        // its page in order and each owned by the project's list.
        EXPECT_EQ(target.Count(), 0);
        // The forms read before the break went again, with their pages.
        ASSERT_EQ(p.FormCount(), 2);
        EXPECT_EQ(p.PageControl->count(), 2);
        for (int i = 0; i < p.FormCount(); ++i) {
            ASSERT_NE(p.Form(i), nullptr);
            EXPECT_EQ(p.PageControl->indexOf(p.Form(i)->Tab), i);
            EXPECT_EQ(p.Form(i)->OwnerList, p.Children.get());
        }
    }
    // Read whole, both forms join the project, which alone owns them.
    ScriptedDialogs()->Reset();
    TObjectList target;
    // Loaded forms are added to the project, not kept in the target list. The target stays at 0
    // while the project grows from 2 forms to 4.
    ASSERT_TRUE(target.LoadFromFile(whole));
    EXPECT_TRUE(ScriptedDialogs()->ShownDialogs().empty());
    EXPECT_EQ(target.Count(), 0);
    ASSERT_EQ(p.FormCount(), 4);
    EXPECT_EQ(p.PageControl->count(), 4);
    EXPECT_EQ(p.Form(3)->OwnerList, p.Children.get());
}

TEST_F(Projects, SurfacesOfObjectsLargerThanThePageStayWithinWhatCanBeShown)
{
    TDYNProject p(nullptr, host.get());
    TDynDBForm* f = p.NewForm();
    // The panel is 8000 by 9000, that is 72 million pixels, which the assertion below checks is
    // more than MaxSurfacePixels.
    DrawRect = TDrawRect{0, 0, 0, 0, 10, 10, 10 + 8000, 10 + 9000};
    auto* big = new TDynRichEdit(f, f);
    f->Children->Add(big);
    big->show();
    big->EnsureRichText()->setHtml("<p>Text at the top of a very large panel</p>");
    big->LayoutLines();
    big->UpdateLayout();
    big->Repaint();
    const qint64 limit = MaxSurfacePixels();
    ASSERT_GT(qint64(big->Width()) * big->Height(), limit);
    const auto pixels = [](const QImage& image) { return qint64(image.width()) * image.height(); };
    EXPECT_LE(pixels(big->Background->Image()), limit);
    // The kept surface is cut in height only; its width stays that of the panel.
    EXPECT_EQ(big->Background->Image().width(), big->Width()); // the top part, whole in width
    ASSERT_FALSE(big->TextCache.isNull());
    EXPECT_LE(pixels(big->TextCache), limit);
    // The text is still there, at the top left.
    const QImage& shown = big->Background->Image();
    bool dark = false;
    // The top-left 300 by 60 area must hold at least one pixel darker than gray 100, where the
    // first line of text lies.
    for (int y = 0; y < 60 && !dark; ++y)
        for (int x = 0; x < 300 && !dark; ++x)
            dark = qGray(shown.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
}

TEST_F(Projects, WriteErrorIsReportedAndNothingIsClaimed)
{
    TDYNProject p(nullptr, host.get());
    p.NewForm();
    const QString target = dir.filePath("taken.KvR");
    // A directory in the file's place makes creating the file fail.
    ASSERT_TRUE(QDir().mkpath(target)); // a directory stands where the file should go
    EXPECT_FALSE(p.SaveProject(target));
    // The message is Texts(700), filled with the path and the reason the file could not be
    // created.
    EXPECT_EQ(ScriptedDialogs()->LastText(),
              Texts(700).arg(target, "Cannot create file \"" + target + "\": Is a directory"));
    EXPECT_TRUE(QFileInfo(target).isDir());
}
