// The preview: pages and groups paged through with its navigators, page labels for people,
// printing to PDF (one sheet per record for serial print), a long run cancelled, zoom and Close.
#include "content/DynLabel.h"
#include "content/DynGraphik.h"
#include "content/DynView.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "report/DynDBSum.h"
#include "report/DynPrintTabelle.h"
#include "tests/common/DataFixture.h"
#include "tests/common/PdfTools.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// An ASSERT in a helper returns only from the helper. A hidden or disabled button is reported with
// its text and is not clicked, but the test goes on. In Qt a widget counts as visible only while
// all its ancestors are shown.
void Click(QAbstractButton* b)
{
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->text().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Each test gets a project with one form that carries a title label, a wrapped copy of PEOPLE as
// data, and a shown holder widget that the views are made on.
class Preview : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The PDF checks run these three poppler tools, so without any one of them the test is
        // skipped rather than failed.
        if (Tool("pdftotext").isEmpty() || Tool("pdftoppm").isEmpty() || Tool("pdfinfo").isEmpty())
            GTEST_SKIP() << "poppler-utils is not installed";
        people = WrappedTable(QStringLiteral("PEOPLE"));
        project = std::make_unique<TDYNProject>(nullptr, window.get());
        form = project->NewForm();
        CurrentForm = form;
        AddLabel(TRect(96, 100, 500, 140), QStringLiteral("Roster of people"));
        holder = std::make_unique<QWidget>();
        // The holder is sized and shown so that a view made on it can become visible, which Click
        // demands before every click.
        holder->resize(1280, 1000);
        holder->show();
    }
    void TearDown() override
    {
        // ProgressDelay is static and one test sets it to zero; putting it back here keeps that
        // value from reaching the tests that follow.
        TDynView::ProgressDelay = 400;
        holder.reset();
        project.reset();
        people.reset();
        DataTest::TearDown();
    }

    TDynLabel* AddLabel(const TRect& r, const QString& text)
    {
        // The rectangle's left, top, right and bottom fill the last four fields of DrawRect. Every
        // insertion in these tests sets DrawRect just before the object is constructed.
        DrawRect = TDrawRect{0, 0, 0, 0, r.Left, r.Top, r.Right, r.Bottom};
        auto* label = new TDynLabel(form, form);
        form->Children->Add(label);
        label->show();
        label->UpdateLayout();
        label->SetText(text);
        return label;
    }
    // A data field showing the NAME of the form's current record.
    void AddNameField()
    {
        // The form is bound first so it has records to page through. The field is bound to the
        // same source and to its NAME column, so it shows the current record's name.
        form->BindDataSource(people.get());
        DrawRect = TDrawRect{0, 0, 0, 0, 96, 200, 500, 240};
        auto* field = new TDynDBSum(form, form);
        form->Children->Add(field);
        field->show();
        field->UpdateLayout();
        field->BindDataSource(people.get());
        field->BindField(people->DataSet->FindField(QStringLiteral("NAME")));
        field->ShowContent = true;
        form->UpdateLayout();
    }
    TDynView* OpenView()
    {
        view = new TDynView(holder.get(), form);
        view->Layout();
        view->RepaintPage();
        view->show();
        return view;
    }
    // Every PDF a test writes lands in the fixture's directory, under the given file name.
    QString Pdf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    std::unique_ptr<TCloneDataSource> people;
    std::unique_ptr<TDYNProject> project;
    std::unique_ptr<QWidget> holder;
    TDynDBForm* form = nullptr;
    TDynView* view = nullptr;
};
} // namespace

TEST_F(Preview, SerialPrintPagesFromOneAndPrintsEveryRecordOnItsOwnSheet)
{
    AddNameField();
    form->SerialPrint = true;
    OpenView();
    EXPECT_EQ(view->PrintButton->text(), Texts(0)); // "Serialprint" without a report table
    // PEOPLE holds five records, and serial print gives one page to each. Both labels carry two
    // spaces after the word.
    EXPECT_EQ(view->PagesLabel->text(), QStringLiteral("Pages  5"));
    EXPECT_EQ(view->PageLabel->text(), QStringLiteral("Page  1"));

    // Pages for people count from 1; the form's index stays 0-based; the ends do nothing more.
    struct Step {
        TViewButton button;
        int index;
    };
    // Traced: Prior on the first page stays at 0; Next goes to 1, then 2; Last goes to 4; Next on
    // the last page stays at 4; Prior goes back to 3; First goes to 0. The label always shows the
    // index plus one.
    const Step steps[] = {{vbPrior, 0}, {vbNext, 1}, {vbNext, 2}, {vbLast, 4}, {vbNext, 4}, {vbPrior, 3}, {vbFirst, 0}};
    for (const Step& s : steps) {
        Click(view->PageNavigator->Button(s.button));
        EXPECT_EQ(form->PageIndex, s.index) << "after button " << s.button;
        EXPECT_EQ(view->PageLabel->text(), QStringLiteral("Page  %1").arg(s.index + 1));
    }

    const QString pdf = Pdf("serial.pdf");
    // The scripted print dialog answers with this file name, so the print goes to that PDF.
    ScriptedDialogs()->QueueText(pdf);
    Click(view->PrintButton);
    // Any dialog the script did not expect would be listed here.
    EXPECT_TRUE(ScriptedDialogs()->Unexpected().isEmpty());
    ASSERT_EQ(PdfPages(pdf), 5);
    // Records print in data set order, so sheet n must show the name of record n-1.
    const QStringList names = Column(people->DataSet, QStringLiteral("NAME"));
    for (int page = 1; page <= 5; ++page) {
        const QString text = PdfText(pdf, page, true);
        EXPECT_TRUE(text.contains("Roster of people")) << page;
        EXPECT_TRUE(text.contains(names[page - 1])) << "page " << page << ": " << text.toStdString();
    }
    // O'Hara on the third sheet with no trace of Jones shows that each record is drawn on a fresh
    // sheet and not over the one before.
    EXPECT_TRUE(PdfText(pdf, 3, true).contains("O'Hara"));
    EXPECT_FALSE(PdfText(pdf, 3, true).contains("Jones")) << "no record is printed over another";
    // After the run the global PrintAllPages flag is off again and the form is back on index 0.
    EXPECT_FALSE(PrintAllPages);
    EXPECT_EQ(form->PageIndex, 0);
}

TEST_F(Preview, PrintedPageMatchesThePreviewsOwnPicture)
{
    // The rectangle is 200 by 120 pixels and is filled black through SetColor below. The line lies
    // flat from x 100 to 600 at y 600, three wide.
    DrawRect = TDrawRect{0, 0, 0, 0, 200, 300, 400, 420};
    auto* box = new TDynGraphik(form, form, gsRectangle);
    form->Children->InsertGraphic(box);
    box->SetColor(clBlack);
    box->UpdateLayout();
    DrawRect = TDrawRect{0, 0, 0, 0, 100, 600, 600, 600};
    auto* line = new TDynGraphik(form, form, gsLine);
    form->Children->InsertGraphic(line);
    line->SetLineWidth(3);
    line->UpdateLayout();
    form->UpdateLayout();
    OpenView();
    // A plain form shows no page labels and no single-group button.
    EXPECT_FALSE(view->PageLabel->isVisible());
    EXPECT_FALSE(view->SingleGroupButton->isVisible());
    // The preview's own picture has the form's logical page size, pwidth by pheight.
    const QImage shown = view->PageImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(form->pwidth, form->pheight));

    const QString pdf = Pdf("page.pdf");
    ScriptedDialogs()->QueueText(pdf);
    Click(view->PrintPageButton);
    ASSERT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(PdfText(pdf, 0, true).contains("Roster of people"));

    QProcess render;
    // Rendering at the screen's pixels per inch makes one PDF pixel stand for one screen pixel, so
    // the two pictures compare pixel by pixel. With -singlefile, pdftoppm writes the image to
    // page.png.
    render.start(Tool("pdftoppm"), {"-r", QString::number(TScreen::PixelsPerInch()), "-png", "-singlefile", pdf,
                                    dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage printed = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(printed.isNull());
    // Rounding of the page size may differ by up to two pixels, so only the area common to both
    // pictures is compared.
    ASSERT_LE(qAbs(printed.width() - shown.width()), 2);
    ASSERT_LE(qAbs(printed.height() - shown.height()), 2);
    // Dark in one and light in the other: only along edges (antialiasing, text hinting).
    int differing = 0, dark = 0;
    const int w = qMin(printed.width(), shown.width()), h = qMin(printed.height(), shown.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A pixel counts as dark when its gray value is below 128. Dark pixels are counted in
            // the preview only; a pixel differs when it is dark in exactly one picture.
            const bool a = qGray(shown.pixel(x, y)) < 128, b = qGray(printed.pixel(x, y)) < 128;
            dark += a;
            differing += a != b;
        }
    // The rectangle alone is 200 x 120 = 24000 pixels, and at least half of that, 12000, must be
    // dark.
    EXPECT_GT(dark, 200 * 120 / 2) << "the filled rectangle is on the page";
    // Fewer than one dark pixel in twenty may differ. With 12000 dark pixels that allows at most
    // 599.
    EXPECT_LT(differing, dark / 20) << differing << " of " << dark << " dark pixels differ";
}

TEST_F(Preview, ALongRunShowsItsProgressAndCancelLeavesNoDocument)
{
    AddNameField();
    form->SerialPrint = true;
    OpenView();
    // With no delay, the progress display appears from the first sheet on.
    TDynView::ProgressDelay = 0;
    const QString pdf = Pdf("cancelled.pdf");
    ScriptedDialogs()->QueueText(pdf);
    bool sawProgress = false;
    // Print runs synchronously, so this zero timer fires only while Print processes events during
    // the run. The callback records the progress state, checks that Print is disabled, and clicks
    // Cancel.
    QTimer::singleShot(0, view, [this, &sawProgress] {
        sawProgress = view->ProgressBar->isVisible() && view->ProgressLabel->text() == Texts(681).arg(1).arg(1);
        EXPECT_FALSE(view->PrintButton->isEnabled()) << "the other commands wait";
        QTest::mouseClick(view->CancelButton, Qt::LeftButton);
    });
    // A run stopped by Cancel makes Print return false.
    EXPECT_FALSE(view->Print());
    EXPECT_TRUE(sawProgress);
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "half a document is removed";
    EXPECT_FALSE(TPrinter::Get().Printing());
    EXPECT_FALSE(view->ProgressBar->isVisible());
    EXPECT_TRUE(view->PrintButton->isEnabled());
    EXPECT_FALSE(ScriptedDialogs()->Texts().contains(Texts(691))) << "a cancel is no failure to report";
    // The next print runs to its end.
    TDynView::ProgressDelay = 400;
    const QString whole = Pdf("whole.pdf");
    ScriptedDialogs()->QueueText(whole);
    EXPECT_TRUE(view->Print());
    EXPECT_EQ(PdfPages(whole), 5);
}

TEST_F(Preview, PrintDialogCancelledPrintsNothing)
{
    OpenView();
    // The print dialog is answered with Cancel. No printing starts, no output file is set, and the
    // last dialog shown must be that print dialog.
    ScriptedDialogs()->QueueCancel();
    EXPECT_FALSE(view->Print());
    EXPECT_FALSE(TPrinter::Get().Printing());
    EXPECT_TRUE(TPrinter::Get().OutputFile().isEmpty());
    EXPECT_EQ(ScriptedDialogs()->ShownDialogs().back().kind, TScriptedDialogs::Kind::Print);
}

TEST_F(Preview, GroupsArePagedThroughAndAllPrintedInListOrder)
{
    form->BindDataSource(people.get());
    // The saved filter is empty. After every group is printed, the data set's filter must be back
    // to this value.
    form->SavedFilter = QString();
    SGruppenFilter byCity;
    byCity.FieldName = QStringLiteral("CITY");
    // Records are grouped by CITY. At least three groups are needed because group 2 is shown
    // below.
    people->BuildGroups(byCity);
    ASSERT_GE(people->Groups.Count(), 3);
    OpenView();
    EXPECT_FALSE(view->GroupBar->isVisible()) << "no groups listed yet";
    // The group bar is filled and shown only once the view is told that its source changed.
    view->SourceChanged(people.get());
    ASSERT_TRUE(view->GroupBar->isVisible());
    const int count = view->GroupList->count();
    EXPECT_EQ(count, people->Groups.Count());
    EXPECT_EQ(view->GroupList->itemText(0), people->Groups.Strings(0));

    const struct {
        TViewButton button;
        int group;
    } steps[] = {{vbPrior, 0}, {vbNext, 1}, {vbLast, count - 1}, {vbNext, count - 1}, {vbFirst, 0}};
    for (const auto& s : steps) {
        Click(view->GroupNavigator->Button(s.button));
        EXPECT_EQ(view->GroupIndex, s.group) << "after button " << s.button;
        EXPECT_EQ(view->GroupList->currentIndex(), s.group);
    }
    // Showing a group puts the form back on its first page.
    view->ShowGroup(2);
    EXPECT_EQ(form->PageIndex, 0);

    const QString pdf = Pdf("groups.pdf");
    ScriptedDialogs()->QueueText(pdf);
    Click(view->PrintAllButton);
    EXPECT_EQ(PdfPages(pdf), count) << "a sheet per group";
    EXPECT_EQ(view->GroupIndex, 2) << "the chosen group stays chosen";
    EXPECT_EQ(view->GroupList->currentIndex(), 2);
    EXPECT_EQ(people->DataSet->Filter(), form->SavedFilter);
    EXPECT_FALSE(PrintAllPages);
}

TEST_F(Preview, SingleGroupButtonOnlyForAReportWithGroups)
{
    form->BindDataSource(people.get());
    DrawRect = TDrawRect{0, 0, 0, 0, 40, 300, 700, 500};
    auto* report = new TPrintTabelle(form, form);
    form->Children->Add(report);
    // With a report table on the form, the view shows page labels and uses the Texts(119) print
    // caption.
    form->ReportTable = report;
    report->show();
    report->UpdateLayout();
    report->BindDataSource(people.get());
    OpenView();
    EXPECT_FALSE(view->SingleGroupButton->isVisible());
    EXPECT_TRUE(view->PageLabel->isVisible()) << "a report shows its page labels";
    EXPECT_EQ(view->PrintButton->text(), Texts(119));
    report->ChooseGrouping(1);
    ASSERT_GT(report->GroupLevel, 0);
    // The view reads the new group level only when Layout runs again, so the button is checked
    // after that call.
    view->Layout();
    EXPECT_TRUE(view->SingleGroupButton->isVisible());
    form->ReportTable = nullptr;
}

TEST_F(Preview, RunShowsTheFirstPageZoomsAndCloseResetsTheForm)
{
    AddNameField();
    form->SerialPrint = true;
    // Index 3 is shown to people as Page 4.
    form->PageIndex = 3;
    bool checked = false;
    // The queued callback stands in for the modal run of the preview window. It receives the
    // dialog, makes its checks and clicks, and its return value is the modal result.
    ScriptedDialogs()->QueueModal([&](QDialog& window) {
        auto* v = window.findChild<TDynView*>();
        EXPECT_NE(v, nullptr);
        if (!v)
            return int(QDialog::Rejected);
        window.show();
        // While the window runs, form->Output points to its view; after Run returns it is null
        // again.
        EXPECT_EQ(form->Output, v);
        EXPECT_EQ(window.size(), v->WindowSize());
        EXPECT_EQ(v->PageLabel->text(), QStringLiteral("Page  4"));
        // Half size and back.
        QTest::mouseClick(v->ZoomButton, Qt::LeftButton);
        EXPECT_EQ(v->ZoomMode, 1);
        // Zoom mode 1 halves the page: each side is the logical size times 0.5, rounded half to
        // even.
        EXPECT_EQ(v->Page->size(), QSize(RoundHalfEven(form->pwidth * 0.5), RoundHalfEven(form->pheight * 0.5)));
        EXPECT_LT(window.width(), 500);
        QTest::mouseClick(v->ZoomButton, Qt::LeftButton);
        EXPECT_EQ(v->ZoomMode, 0);
        // Back at mode 0, the page width is the printer page width in dots converted to screen
        // pixels.
        EXPECT_EQ(v->Page->width(), RoundHalfEven(PageWidthDots * ScreenPerPrinterX));
        // The page shows ink where the name of the fourth record stands.
        const QImage page = v->PageImage();
        bool ink = false;
        // The name field's rectangle, x 96 to 500 and y 200 to 240, is searched for any pixel
        // darker than gray 128.
        for (int y = 200; y < 240 && !ink; ++y)
            for (int x = 96; x < 500 && !ink; ++x)
                ink = qGray(page.pixel(x, y)) < 128;
        EXPECT_TRUE(ink);
        v->SetRecountNeeded(false);
        QTest::mouseClick(v->CloseButton, Qt::LeftButton);
        checked = true;
        return window.result();
    });
    // Close ends Run with mrAbort and puts the form back on its first page.
    EXPECT_EQ(TDynView::Run(form, holder.get()), int(mrAbort));
    EXPECT_TRUE(checked);
    EXPECT_EQ(form->Output, nullptr) << "the preview is taken off the form";
    EXPECT_EQ(form->PageIndex, 0);
    EXPECT_TRUE(ScriptedDialogs()->Unexpected().isEmpty());
}
