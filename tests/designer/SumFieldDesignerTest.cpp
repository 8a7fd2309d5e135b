// Data fields and page counters in the real designer over the demo data: placed through
// "Add object", bound and set up through their property rows, following the records.
#include "data/HostData.h"
#include "designer/ObComboBox.h"
#include "designer/ObPanel.h"
#include "designer/Objectgenerator.h"
#include "designer/PanelMenu.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "platform/FormatSettings.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"
#include "report/DynDBSum.h"
#include "shell/OstrevoReportGenerator.h"
#include "shell/Variable.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds its own fixture on a temporary work directory: English formats, a fixed 96 dpi 1280x1024
// screen, a reset printer, the DEMO host alias, and a designer hosted in a 1200x900 window. form
// is the project's first form, and the assert stops the test when there is none.
class SumFieldDesigner : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InitVariables(dir.path());
        FillTextDefaults();
        FormatSettings() = TFormatSettings::English();
        // A fixed screen keeps the pixel positions that the tests drag and click the same on every
        // machine.
        TScreen::Override(96, 1280, 1024);
        TPrinter::Get().Reset();
        Session().SetWorkDir(dir.path());
        OpenHostAlias(QStringLiteral("DEMO"));
        InstallDesignerFactory();
        window = std::make_unique<QWidget>();
        window->resize(1200, 900);
        host = std::make_unique<TOstrevoReportGenerator>(nullptr, window.get());
        window->show();
        // The window is made active so that the simulated mouse and key events reach the designer.
        QApplication::setActiveWindow(window.get());
        d = TheDesigner;
        ASSERT_NE(d, nullptr);
        form = d->Project ? d->Project->Form(0) : nullptr;
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override
    {
        // Popups are closed first, for example a drop-down left open by Choose, so none outlives
        // the designer.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // The designer goes before its host and window. The posted deferred deletes are then
        // delivered, so those widgets are gone before the data and databases are closed.
        delete TheDesigner;
        host.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HostData().Close();
        Session().CloseDatabases();
        // The screen override is cleared so later tests see the real screen.
        TScreen::ClearOverride();
    }

    // Chooses an "Add object" entry with the mouse and drags its outline on the form.
    TDynDBSum* Place(int kind, QPoint from, QPoint to)
    {
        TPanelMenu* menu = d->Menu;
        QTest::mouseClick(menu->AddCaption, Qt::LeftButton);
        QAction* item = menu->KindItems.at(kind);
        EXPECT_TRUE(item->isEnabled());
        // The entry is picked with a real click at its place in the popup. PendingKind then holds
        // the kind until the drag on the form creates the object.
        QTest::mouseClick(menu->AddPopup, Qt::LeftButton, {}, menu->AddPopup->actionGeometry(item).center());
        EXPECT_EQ(PendingKind, kind);
        const int before = form->Children->Count();
        QTest::mousePress(form, Qt::LeftButton, {}, from);
        QTest::mouseMove(form, to);
        QTest::mouseRelease(form, Qt::LeftButton, {}, to);
        EXPECT_EQ(form->Children->Count(), before + 1);
        // The count check above makes sure exactly one object was added. A last child of another
        // type comes back as null.
        return dynamic_cast<TDynDBSum*>(form->Children->Last());
    }

    TObPanel* Row(const char* name) const
    {
        TObPanel* r = d->RowByName(QString::fromLatin1(name));
        EXPECT_NE(r, nullptr) << name;
        return r;
    }

    bool Shown(const char* name) const
    {
        TObPanel* r = Row(name);
        TObStringGrid* g = d->PropertyGrids[size_t(r->Sheet)];
        // A row still carrying a grid row from an earlier selection fails the last check, because
        // that grid row now holds a different row object.
        return r->GridRow > 0 && r->GridRow < g->RowCount() && g->Objects(r->GridRow) == r;
    }

    QString Value(const char* name) const { return d->RowValueText(*Row(name)).trimmed(); }

    // A click on the value cell of a shown row.
    void Click(const char* name)
    {
        TObPanel* r = Row(name);
        ASSERT_GT(r->GridRow, 0) << name << " is not shown";
        TObStringGrid* g = d->PropertyGrids[size_t(r->Sheet)];
        ASSERT_EQ(g->Objects(r->GridRow), r) << name << " is not shown";
        // Its sheet's page is shown first so that the grid can take the click. Column 1 is the
        // value cell.
        d->PropertyPages->setCurrentIndex(r->Sheet);
        QTest::mouseClick(g, Qt::LeftButton, {}, g->CellRect(1, r->GridRow).center());
    }

    // Opens a drop-down row and chooses the item with the text from its list.
    void Choose(const char* name, const QString& text)
    {
        Click(name);
        TObComboBox* box = d->OpenDropDown;
        ASSERT_NE(box, nullptr) << name;
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString() << " is not offered by " << name;
        // Unlike DesignerDriver::ChooseItem, the choice goes through the popup's list and Return,
        // as a user makes it. processEvents then lets it take effect.
        box->showPopup();
        QAbstractItemView* view = box->view();
        view->setCurrentIndex(view->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QStringList Items(const char* name)
    {
        Click(name);
        QStringList out;
        // A row that opens no drop-down yields an empty list.
        if (TObComboBox* box = d->OpenDropDown)
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
        return out;
    }

    void Type(const char* name, const QString& text)
    {
        Click(name);
        ASSERT_TRUE(d->ValueEdit->isVisible()) << name;
        d->ValueEdit->clear();
        QTest::keyClicks(d->ValueEdit, text);
        // Return commits the typed value.
        QTest::keyClick(d->ValueEdit, Qt::Key_Return);
    }

    // The value of the order line at a position, in cents, as SQL computes it.
    qint64 LineCents(int offset, const QString& factor)
    {
        qint64 cents = 0;
        {
            // A separate connection on the demo database works out the expected value. The inner
            // scope releases db and q before removeDatabase drops the named connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sum.designer"));
            db.setDatabaseName(Session().DemoDatabasePath());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // factor is pasted into the SQL as text, so it can name a column or an expression. For
            // example, offset 2 with "Quantity * 2" gives ROUND(Price * Quantity * 2 * 100) of the
            // third order line.
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT CAST(ROUND(Price * %1 * 100) AS INTEGER) FROM OrderLines "
                                              "LIMIT 1 OFFSET %2").arg(factor).arg(offset)));
            EXPECT_TRUE(q.next());
            cents = q.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sum.designer"));
        return cents;
    }
    static QString Money(qint64 cents)
    {
        // 123456 cents gives "$1,234.56"; 5 cents gives "$0.05" through the two-digit padding.
        return u'$' + QLocale(QLocale::English, QLocale::UnitedStates).toString(cents / 100) + u'.'
               + QString::number(cents % 100).rightJustified(2, u'0');
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TOstrevoReportGenerator> host;
    TObjectgenerator* d = nullptr;
    TDynDBForm* form = nullptr;
};

TEST_F(SumFieldDesigner, DatafieldFollowsTheRecordsWithItsFormulaAndFormat)
{
    TDynDBSum* o = Place(pkDatafield, {100, 100}, {300, 140});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Text(), "Datafield");
    // The default name ends with the object's index among the form's children.
    EXPECT_EQ(o->Name, "Datafield " + QString::number(form->Children->IndexOf(o)));
    EXPECT_TRUE(o->isVisible());
    EXPECT_EQ(d->ObjectCombo->findText(o->Name) >= 0, true);

    QTest::mouseClick(o, Qt::LeftButton, {}, {5, 5});
    ASSERT_EQ(SelectedObject, o);
    EXPECT_EQ(Items("CDBSumKind"), (QStringList{"None", "Datafield", "Pagecounter"}));
    Choose("CDataSource", QStringLiteral("OrderLines"));
    ASSERT_NE(o->DataSource, nullptr);
    Choose("CDataField", QStringLiteral("Price"));
    ASSERT_NE(o->DataField, nullptr);
    EXPECT_EQ(o->DataField->FieldName(), "Price");
    Choose("CDataFieldV", QStringLiteral("Quantity"));
    Choose("CFormel", QStringLiteral("Multiplication"));
    EXPECT_EQ(o->Formula, sfMultiplication);
    EXPECT_EQ(Value("CDataFieldV"), "Quantity");
    EXPECT_EQ(Value("CDBSumKind"), "Datafield");
    EXPECT_EQ(o->HAlign, 2);

    // Each move shows the line's price x quantity.
    TCloneDataSource* s = o->DataSource;
    s->MoveFirst();
    // The expected text comes from SQL on the same line, so no demo price is written into the
    // test.
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(0, "Quantity")));
    for (int i = 0; i < 3; ++i)
        s->MoveNext();
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(3, "Quantity")));
    s->MovePrior();
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(2, "Quantity")));

    // Percent and the digits before the comma through their rows.
    Type("CProzentwert", QStringLiteral("200"));
    EXPECT_EQ(o->Percent, 200.0);
    EXPECT_EQ(Value("CProzentwert"), "200");
    // A percent of 200 doubles the value, hence the factor "Quantity * 2".
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(2, "Quantity * 2")));
    Type("CvorKomma", QStringLiteral("14"));
    EXPECT_EQ(Value("CvorKomma"), "14");
    // Typing 14 digits before the comma gives a format width of 16, and the text is padded to
    // exactly that length. That is why the other checks compare trimmed text.
    EXPECT_EQ(o->FormatWidth, 16);
    EXPECT_EQ(o->Text().size(), 16);
    s->MoveLast();
    // The last record's zero-based index is the OFFSET that LineCents needs.
    const int last = s->DataSet->RecordCount() - 1;
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(last, "Quantity * 2")));

    // Without the associated field the price alone; "Datafield active" hides the value.
    Choose("CDataFieldV", Texts(274));
    EXPECT_EQ(Value("CDataFieldV"), "nil");
    // Without the associated field, the percent of 200 still applies, so the value is the price
    // times 2.
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(last, "2")));
    // Each click on the row switches the content display, so the second click brings the value
    // back.
    Click("CTextvisible");
    EXPECT_FALSE(o->ShowContent);
    EXPECT_TRUE(o->Text().isEmpty());
    Click("CTextvisible");
    EXPECT_EQ(o->Text().trimmed(), Money(LineCents(last, "2")));

    // Another function renames the field in the object list.
    Choose("CDBSumKind", QStringLiteral("Pagecounter"));
    EXPECT_EQ(o->Function(), sfPageCounter);
    EXPECT_TRUE(o->Name.startsWith("Pagecounter "));
    EXPECT_GE(d->ObjectCombo->findText(o->Name), 0);
    EXPECT_EQ(o->Text(), "1");
    EXPECT_FALSE(Shown("CProzentwert")) << "a page counter has no percent";
    EXPECT_TRUE(Shown("CDBSumKind"));
}

TEST_F(SumFieldDesigner, PagecounterShowsTheFormsPageFromOne)
{
    TDynDBSum* o = Place(pkPagecounter, {400, 300}, {460, 330});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Function(), sfPageCounter);
    EXPECT_EQ(o->Text(), "1");
    form->PageIndex = 2;
    o->Repaint();
    // PageIndex is zero-based, so page index 2 shows "3".
    EXPECT_EQ(o->Text(), "3");
    TDynDBSum::SetOutputPage(5);
    o->Repaint();
    EXPECT_EQ(o->Text(), "5");
    // The output page is set back to 0 so that the 5 does not carry over into later tests.
    TDynDBSum::SetOutputPage(0);
}

} // namespace
