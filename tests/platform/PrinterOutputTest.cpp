// Where the printer's documents go: a PDF file chosen in the print dialog for one document, and
// pages written as pictures at a resolution of their own.
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each test gets a fresh temporary folder, and the shared printer from TPrinter::Get() is reset
// before and after it. The tests run only when HasPrinters() reports no system printer.
class PrinterOutput : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TPrinter::Get().Reset();
        ScriptedDialogs()->Reset();
        if (TPrinter::Get().HasPrinters())
            GTEST_SKIP() << "a system printer is installed";
    }
    void TearDown() override { TPrinter::Get().Reset(); }
    QTemporaryDir dir;
};
} // namespace

TEST_F(PrinterOutput, PdfFileChosenInThePrintDialogIsForOneDocument)
{
    TPrinter& p = TPrinter::Get();
    ScriptedDialogs()->QueueCancel();
    // A cancelled dialog makes ChooseOutput return false and leaves no output file set.
    EXPECT_FALSE(p.ChooseOutput(QStringLiteral("Report")));
    EXPECT_TRUE(p.OutputFile().isEmpty());

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ScriptedDialogs()->QueueText(pdf);
    ASSERT_TRUE(p.ChooseOutput(QStringLiteral("Report")));
    // The document title given to ChooseOutput is the text the dialog was shown.
    EXPECT_EQ(ScriptedDialogs()->LastText(), QStringLiteral("Report"));
    EXPECT_EQ(p.OutputFile(), pdf);
    ASSERT_TRUE(p.BeginDoc(QStringLiteral("Report")));
    p.Canvas()->Rectangle(100, 100, 400, 300);
    ASSERT_TRUE(p.EndDoc());
    // RestoreOutput after EndDoc clears the chosen file, so the PDF path holds for this one
    // document only.
    p.RestoreOutput();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(p.OutputFile().isEmpty()) << "the next print asks again";
    EXPECT_TRUE(ScriptedDialogs()->Unexpected().isEmpty());
}

TEST_F(PrinterOutput, PagesAsPicturesAtTheirOwnResolution)
{
    TPrinter& p = TPrinter::Get();
    const QString pages = dir.filePath(QStringLiteral("pages"));
    // Each test sets the page by a folder and dpi of its own. 595 = 1488 × 72 / 180 = 595.2 and
    // 842 = 2104 × 72 / 180 = 841.6, so the page size is rounded to the nearest dot.
    p.SetImageOutput(pages, 72);
    EXPECT_EQ(p.DpiX(), 72);
    // The A4 page of 1488 x 2104 dots at 180 dpi, at 72 dpi.
    EXPECT_EQ(p.PageWidthDots(), 595);
    EXPECT_EQ(p.PageHeightDots(), 842);
    ASSERT_TRUE(p.BeginDoc(QStringLiteral("pictures")));
    p.Canvas()->Brush.Color = clBlack;
    p.Canvas()->FillRect(TRect(10, 10, 50, 50));
    ASSERT_TRUE(p.NewPage());
    ASSERT_TRUE(p.EndDoc());
    // There is one file per page, including the page begun by NewPage, numbered from 1 with four
    // digits.
    ASSERT_EQ(p.ImageFiles(), (QStringList{QDir(pages).filePath("page-0001.png"), QDir(pages).filePath("page-0002.png")}));
    const QImage first(p.ImageFiles()[0]), second(p.ImageFiles()[1]);
    EXPECT_EQ(first.size(), QSize(595, 842));
    EXPECT_EQ(qGray(first.pixel(30, 30)), 0);
    EXPECT_EQ(qGray(second.pixel(30, 30)), 255) << "the second page starts white";
    // Image output writes no PDF named after the document.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pictures.pdf"))));

    // A folder that cannot be made begins no document.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // A plain file named "file" makes "file/pages" impossible to create as a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    p.SetImageOutput(blocker.fileName() + QStringLiteral("/pages"), 72);
    EXPECT_FALSE(p.BeginDoc());
    EXPECT_FALSE(p.Printing());

    // An empty folder and 0 dpi turn image output off and bring back the 180 dpi page.
    p.SetImageOutput(QString(), 0);
    EXPECT_FALSE(p.IsImageOutput());
    EXPECT_EQ(p.DpiX(), 180);
    EXPECT_EQ(p.PageWidthDots(), 1488);
}
