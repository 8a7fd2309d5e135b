// Database labels in the real designer: "Add object", "Label" opens the catalogue of label sheets,
// "Open" puts the chosen sheet's label on the empty form, a distance typed into its row and a gap
// handle dragged with the mouse set the gaps it prints with, a locked label keeps them, and the
// label form prints one record per label onto the PDF printer.
#include "data/CloneTable.h"
#include "designer/LabelSheetPanel.h"
#include "platform/Dialogs.h"
#include "platform/db/Query.h"
#include "report/DynDBSum.h"
#include "report/DynEtikett.h"
#include "report/EtikettenTabelle.h"
#include "shell/Texts.h"
#include "tests/common/DesignerFixture.h"
#include "tests/common/SqlSetup.h"
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

namespace {

class LabelDesigner : public DesignerFixture {
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        QStringList sql{QStringLiteral("CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name VARCHAR(30))")};
        for (int i = 0; i < 30; ++i)
            sql << QStringLiteral("INSERT INTO Customers VALUES (%1, 'Customer%2')").arg(i + 1).arg(i, 2, 10, QLatin1Char('0'));
        MakeSqliteAlias(QStringLiteral("SHOP"), QStringLiteral("shop.sqlite"), sql);
        StartDesignerInWork();
        source = AddOwnQuery(QStringLiteral("Customers"), QStringLiteral("SHOP"),
                             {QStringLiteral("SELECT Id, Name FROM Customers ORDER BY Id")});
        ASSERT_NE(source, nullptr);
        ScriptedDialogs()->Reset();
    }
    void TearDown() override
    {
        PrintAllPages = false;
        DesignerFixture::TearDown();
    }

    void ChooseText(const char* row, const QString& text)
    {
        DesignerDriver::ClickRow(d, row);
        ASSERT_NE(d->OpenDropDown, nullptr) << row;
        const int i = d->OpenDropDown->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        DesignerDriver::ChooseItem(d, i);
    }

    // "Add object", "Label": the catalogue comes up and the row (1 for the first sheet) is opened.
    TDynEtikett* ChooseSheet(int row)
    {
        const std::vector<TComponent*> before = form->Children->All();
        ScriptedDialogs()->QueueModal([row](QDialog& window) {
            auto* panel = dynamic_cast<TLabelSheetPanel*>(&window);
            if (!panel)
                return int(QDialog::Rejected);
            panel->Grid->setCurrentCell(row - 1, TEtikettenTabelle::colName);
            panel->OpenBtn->click();
            return window.result();
        });
        Pick(menu->AddCaption, menu->LabelItem);
        return DesignerDriver::NewChild<TDynEtikett>(form, before);
    }

    // The texts of the message boxes shown (not the titles of windows).
    static QStringList Messages()
    {
        QStringList out;
        for (const TScriptedDialogs::Shown& shown : ScriptedDialogs()->ShownDialogs())
            if (shown.kind == TScriptedDialogs::Kind::Message || shown.kind == TScriptedDialogs::Kind::Info)
                out << shown.text;
        return out;
    }

    TCloneDataSource* source = nullptr;
};

TEST_F(LabelDesigner, SheetFromTheCatalogueIsGappedLockedAndPrinted)
{
    form->Select();
    ChooseText("CDataSource", QStringLiteral("Customers"));
    ASSERT_EQ(form->DataSource, source);

    // 63.5 x 38.1 mm: three across and seven down an A4 sheet.
    TDynEtikett* label = ChooseSheet(2);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(ScriptedDialogs()->Unexpected().isEmpty());
    EXPECT_TRUE(form->DataPages);
    EXPECT_EQ(label->DataSource, source);
    EXPECT_EQ(label->pwidth, 240);  // [63.5 x 96 / 25.4]
    EXPECT_EQ(label->pheight, 144); // [38.1 x 96 / 25.4]
    EXPECT_EQ(label->GapX, 11);     // 3.0 mm
    EXPECT_EQ(SelectedObject, label);

    // A second label sheet on the same form is refused.
    ScriptedDialogs()->Reset();
    Pick(menu->AddCaption, menu->LabelItem);
    EXPECT_EQ(Messages(), QStringList{Texts(211)});

    // A typed distance is the gap that prints: the handle moves with it.
    Type("CAbstandHorz", QStringLiteral("2"));
    EXPECT_EQ(label->GapX, 8); // [2 x 96 / 25.4]
    ASSERT_NE(label->HandleRight, nullptr);
    EXPECT_EQ(label->HandleRight->Left(), label->Left() + label->Width() + 8);
    EXPECT_TRUE(label->HandleRight->isVisible());

    // The handle below dragged 10 pixels down widens the vertical gap by as much.
    const Int32 gapY = label->GapY;
    Drag(label->HandleBelow, QPoint(20, 5), QPoint(20, 15));
    EXPECT_EQ(label->GapY, gapY + 10);
    EXPECT_EQ(label->HandleBelow->Top(), label->Top() + label->Height() + gapY + 10);
    // Undo gives the gap back.
    d->UndoStep();
    auto* again = dynamic_cast<TDynEtikett*>(form->Children->Panel(2));
    ASSERT_NE(again, nullptr);
    label = again;
    EXPECT_EQ(label->GapY, gapY);

    // A locked label keeps its gaps.
    label->SetpLock(true);
    label->pLock = true;
    Drag(label->HandleBelow, QPoint(20, 5), QPoint(20, 25));
    EXPECT_EQ(label->GapY, gapY);
    label->SetpLock(false);
    label->pLock = false;

    // A name on every label, printed: 30 customers on two sheets.
    auto* name = new TDynDBSum(form, label, nullptr, sfDatafield);
    label->Children->Add(name);
    name->OwnerList = label->Children.get();
    name->BindDataSource(source);
    name->BindField(source->DataSet->FindField(QStringLiteral("Name")));
    name->UpdateLayout();
    name->show();
    const QString pdf = work + QStringLiteral("labels.pdf");
    TPrinter& printer = TPrinter::Get();
    printer.SetOutputFile(pdf);
    PrintAllPages = true;
    ASSERT_TRUE(printer.BeginDoc(QStringLiteral("labels")));
    form->PaintTo(*printer.Canvas());
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_EQ(form->LastRecordIndex, 1);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return;
    QProcess text;
    text.start(tool, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList pages = all.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << all.toStdString();
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(pages[i / 21].contains(QStringLiteral("Customer%1").arg(i, 2, 10, QLatin1Char('0')))) << i;
}

TEST_F(LabelDesigner, CatalogueEditsAreSavedAndARowWithoutSizeIsNotApplied)
{
    ScriptedDialogs()->QueueModal([](QDialog& window) {
        auto* panel = dynamic_cast<TLabelSheetPanel*>(&window);
        if (!panel)
            return int(QDialog::Rejected);
        panel->NewBtn->click();
        const int last = panel->Grid->rowCount() - 1;
        panel->Grid->item(last, TEtikettenTabelle::colName)->setText(QStringLiteral("Folder"));
        panel->Grid->item(last, TEtikettenTabelle::colL)->setText(QStringLiteral("190"));
        panel->SaveBtn->click();
        // Saving compacted the empty row before it away. Without its height the row gives no label.
        EXPECT_EQ(panel->Grid->rowCount(), last);
        panel->Grid->setCurrentCell(last - 1, TEtikettenTabelle::colName);
        panel->OpenBtn->click();
        panel->CloseBtn->click();
        return window.result();
    });
    Pick(menu->AddCaption, menu->LabelItem);
    EXPECT_EQ(Messages(), QStringList{Texts(733)});
    EXPECT_EQ(form->Children->Count(), 2);
    EXPECT_FALSE(form->DataPages);
    TEtikettenTabelle read;
    ASSERT_TRUE(read.Load(work + TEtikettenTabelle::SettingsName()));
    bool found = false;
    for (int row = 11; row < read.RowCount(); ++row)
        found = found || (read.Cell(TEtikettenTabelle::colName, row) == "Folder"
                          && read.Cell(TEtikettenTabelle::colL, row) == "190");
    EXPECT_TRUE(found);
}

} // namespace

namespace {

TEST_F(LabelDesigner, SavedLabelBecomesACatalogueRowThatBringsItBack)
{
    form->Select();
    ChooseText("CDataSource", QStringLiteral("Customers"));
    TDynEtikett* label = ChooseSheet(6);
    ASSERT_NE(label, nullptr);
    label->SetGaps(20, 10);

    // "Save as" of the label: a catalogue row names its file, with its size in millimetres.
    const QString file = work + QStringLiteral("Address.KvO");
    ScriptedDialogs()->QueueText(file);
    label->SaveObjectAs();
    TEtikettenTabelle& catalogue = LabelCatalogue(*d);
    const int row = catalogue.FindFile(file);
    ASSERT_GT(row, TEtikettenTabelle::FixedRows);
    EXPECT_EQ(catalogue.Cell(TEtikettenTabelle::colName, row), QStringLiteral("Address"));
    EXPECT_EQ(catalogue.Cell(TEtikettenTabelle::colL, row), QStringLiteral("99")); // 374 pixels
    // Saved again under the same name: no second row.
    const int rows = catalogue.RowCount();
    label->SaveObject();
    EXPECT_EQ(catalogue.RowCount(), rows);

    // Deleted, and brought back from its row: the label of the file, with its gaps.
    label->Select();
    d->DeleteObject();
    ASSERT_EQ(form->Children->Count(), 2);
    TDynEtikett* back = ChooseSheet(row);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GapX, 20);
    EXPECT_EQ(back->GapY, 10);
    EXPECT_TRUE(form->DataPages);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}

} // namespace
