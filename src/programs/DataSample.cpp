/*
 * Builds two sample project files over the demo database. Each writer first creates the directory
 * and points the session at it through a scope object. It then opens the customers table through a
 * host-data object and builds a project under a top-level widget that is never shown. The project
 * gets wrapped tables or queries as data sources, and forms are laid out with labels and bound
 * objects before the project is saved. New objects learn their rectangle from the global DrawRect
 * and their form from CurrentForm, so every helper sets both just before construction and restores
 * CurrentForm afterwards. Each failure returns false with the reason in error.
 */
#include "programs/DataSample.h"
#include "content/DynLabel.h"
#include "data/CloneTable.h"
#include "data/HostData.h"
#include "grids/DynDBEdit.h"
#include "grids/DynDBImage.h"
#include "grids/DynDBMemo.h"
#include "grids/DynDBStrGrid.h"
#include "grids/DynNavigator.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "report/DynDBSum.h"
#include "report/DynEtikett.h"
#include "report/DynPrintTabelle.h"
#include "report/EtikettenTabelle.h"
#include "report/PrintZeile.h"
#include "shell/Variable.h"
#include <QDir>
#include <QWidget>

namespace {
// The rectangle reaches the new label only through the global DrawRect, with its first four
// members left zero. CurrentForm is switched to form only while the constructor runs, so the
// caller's current form is unchanged. The label is listed among the form's children, shown and
// laid out before it gets its text.
TDynLabel* AddLabel(TDynDBForm* form, const TRect& r, const QString& text)
{
    DrawRect = TDrawRect{0, 0, 0, 0, r.Left, r.Top, r.Right, r.Bottom};
    TDynDBForm* previous = CurrentForm;
    CurrentForm = form;
    auto* label = new TDynLabel(form, form);
    CurrentForm = previous;
    form->Children->Add(label);
    label->show();
    label->UpdateLayout();
    label->SetText(text);
    return label;
}

// A label showing a field of a data source.
bool AddFieldLabel(TDynDBForm* form, const TRect& r, TCloneDataSource* source, const QString& fieldName)
{
    // A source without a dataset, or a dataset without the field, creates nothing and returns
    // false, so a missing column leaves no stray label on the form.
    TField* field = source->DataSet ? source->DataSet->FindField(fieldName) : nullptr;
    if (!field)
        return false;
    // The label is created with the field's name as its text and is then bound to the source and
    // the field.
    TDynLabel* label = AddLabel(form, r, field->FieldName());
    label->BindDataSource(source);
    label->BindField(field);
    return true;
}

// A data-bound object of kind T on a form, bound to the source and (when named) to its field;
// false when the source has no such field.
template <class T>
bool AddBound(TDynDBForm* form, const TRect& r, TCloneDataSource* source, const char* fieldName = nullptr)
{
    // Uses the same DrawRect and CurrentForm handover as AddLabel. Here the object is bound before
    // it is shown and laid out.
    DrawRect = TDrawRect{0, 0, 0, 0, r.Left, r.Top, r.Right, r.Bottom};
    TDynDBForm* previous = CurrentForm;
    CurrentForm = form;
    auto* object = new T(form, form);
    CurrentForm = previous;
    form->Children->Add(object);
    object->BindDataSource(source);
    TField* field = nullptr;
    // Without a field name the object is bound only to the source. With a name, a field that
    // cannot be found is still passed to BindField as null, and the return value reports the miss.
    if (fieldName) {
        field = source->DataSet ? source->DataSet->FindField(QString::fromLatin1(fieldName)) : nullptr;
        object->BindField(field);
    }
    object->show();
    object->UpdateLayout();
    // The object stays on the form whether or not the field was found; only the result tells the
    // caller.
    return !fieldName || field;
}

// The data-entry form: the products, one record at a time with a navigator, and all of them in
// a grid.
bool AddEntryForm(TDYNProject& project, TCloneDataSource* products)
{
    TDynDBForm* form = project.NewForm();
    form->Select();
    form->Activate();
    form->BindDataSource(products);
    AddLabel(form, TRect(40, 30, 300, 60), QStringLiteral("Products"));
    // Without a field name AddBound always returns true, so the navigator and the grid cannot make
    // the form fail.
    bool bound = AddBound<TDynNavigator>(form, TRect(320, 30, 600, 60), products);
    AddLabel(form, TRect(40, 80, 160, 105), QStringLiteral("Name"));
    // Each step puts "&& bound" last, so every later object is still created after an earlier one
    // failed. The result is false when any named field is missing.
    bound = AddBound<TDynDBEdit>(form, TRect(170, 80, 450, 105), products, "Name") && bound;
    AddLabel(form, TRect(40, 115, 160, 140), QStringLiteral("Category"));
    bound = AddBound<TDynDBEdit>(form, TRect(170, 115, 450, 140), products, "Category") && bound;
    AddLabel(form, TRect(40, 150, 160, 175), QStringLiteral("Price"));
    bound = AddBound<TDynDBEdit>(form, TRect(170, 150, 450, 175), products, "Price") && bound;
    bound = AddBound<TDynDBMemo>(form, TRect(40, 190, 450, 290), products, "Description") && bound;
    bound = AddBound<TDynDBImage>(form, TRect(480, 80, 680, 280), products, "Picture") && bound;
    bound = AddBound<TDynDBStrGrid>(form, TRect(40, 310, 700, 520), products) && bound;
    return bound;
}

// The order lines of every order with its customer, for the grouped report.
TCloneDataSource* OrderLinesQuery(TDYNProject& project, QString& error)
{
    // The query belongs to the project and joins its data sources before its SQL is set.
    TCloneDataSource* lines = TCloneDataSource::CreateOwnQuery(&project);
    project.DataSources.Add(lines);
    lines->Name = QStringLiteral("OrderLinesByCustomer");
    const QStringList sql{QStringLiteral("SELECT Customers.Company, Orders.OrderDate, Orders.OrderNo, "
                                         "OrderLines.Quantity, OrderLines.Price"),
                          QStringLiteral("FROM Orders JOIN Customers ON Customers.CustNo = Orders.CustNo"),
                          QStringLiteral("JOIN OrderLines ON OrderLines.OrderNo = Orders.OrderNo")};
    // The database name and the SQL go both to the query object and to the data source's own
    // copies, and only then is it opened.
    lines->Query->SetDatabaseName(QStringLiteral("DEMO"));
    lines->DatabaseName = QStringLiteral("DEMO");
    lines->Query->SetSQL(sql);
    lines->QuerySql.Assign(sql);
    // The || stops at the first failure, so ReopenQuery runs only when SetSql succeeded; either
    // failure returns null with the query's last error.
    if (!lines->SetSql(sql) || !lines->ReopenQuery()) {
        error = QStringLiteral("the report's query cannot be opened: %1").arg(lines->Query->LastError());
        return nullptr;
    }
    return lines;
}

// A form with a report of the order lines grouped by customer and by month: quantities and prices
// summed per month, per customer and over the pages, and the lines of each group counted.
bool AddGroupedReport(TDYNProject& project, TCloneDataSource* lines)
{
    TDynDBForm* form = project.NewForm();
    form->Name = QStringLiteral("Orders by customer and month");
    TDynDBForm* previous = CurrentForm;
    // CurrentForm points at the report's form through construction and binding, and is restored
    // before the grouping is chosen.
    CurrentForm = form;
    DrawRect = TDrawRect{0, 0, 0, 0, 40, 80, 700, 330};
    auto* report = new TPrintTabelle(form, form);
    form->Children->Add(report);
    report->show();
    report->UpdateLayout();
    report->BindDataSource(lines);
    CurrentForm = previous;
    // Customer first, then the order date by month.
    report->ChooseGrouping(2);
    report->SetModeA(3);
    // The layout is accepted only with two group levels and five columns, which is the number of
    // columns the query selects; anything else returns false.
    if (report->GroupLevel != 2 || report->Columns != 5)
        return false;
    // In both group footers the cell at index 2 must be a sum field. It becomes a group record
    // counter with its content shown, and any other object there makes the layout fail.
    for (int band : {biGroupFooter2, biGroupFooter}) {
        auto* counter = dynamic_cast<TDynDBSum*>(report->Band(band)->Row->Cells.at(2));
        if (!counter)
            return false;
        counter->SetFunction(sfGroupRecordCounter);
        counter->ShowContent = true;
    }
    // SetFunction refreshes band indexes only through CurrentForm's report table, and CurrentForm
    // no longer points at this form here, so the report is refreshed directly.
    report->RefreshBandIndexes();
    // On paper: the lines on white, the bands around them in a light grey.
    for (int band = 0; band < TPrintTabelle::BandCount; ++band)
        if (TPrintZeile* z = report->Band(band); z && z->Active && z->Row)
            z->Row->SetColor(band == biText ? clWhite : TColor(0xE8E8E8));
    AddLabel(form, TRect(40, 30, 700, 70), QStringLiteral("Order lines by customer and month"));
    return true;
}
} // namespace


namespace {
// The customers of the demo database, opened through host with the session in the samples'
// folder; nil with the reason when the database or its table cannot be opened.
TDataSource* DemoCustomers(THostData& host, QString& error)
{
    // The DEMO alias is resolved in the session directory that the caller's scope has set; the
    // failure message carries the session's last error.
    if (!host.Open(QStringLiteral("DEMO"))) {
        error = QStringLiteral("the demo database cannot be opened: %1").arg(Session().LastError());
        return nullptr;
    }
    TDataSource* customers = host.SourceOf(QStringLiteral("Customers"));
    // A table the host does not know and one whose dataset fails to open both get the same
    // message.
    if (!customers || !customers->DataSet()->Open()) {
        error = QStringLiteral("the demo database has no customers table");
        return nullptr;
    }
    return customers;
}
} // namespace

bool WriteDataSample(const QString& dir, QString& file, QString& error)
{
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("%1: cannot create the directory").arg(dir);
        return false;
    }
    // The session's DEMO alias is generated beside the samples; everything that uses it goes
    // before the session returns to its directory.
    TSessionDirScope sessionDir(dir);
    THostData host;
    // The customers source belongs to host, which is declared before the project and therefore
    // outlives it.
    TDataSource* customers = DemoCustomers(host, error);
    if (!customers)
        return false;

    // The project is created with this widget as its parent, sized 1024 by 768.
    QWidget window;
    window.resize(1024, 768);
    {
        TDYNProject project(nullptr, &window);
        project.CreatedText = QStringLiteral("Kivotek sample with data");
        // The host's customers source is wrapped as a data source of the project.
        TCloneDataSource* table = TCloneDataSource::WrapTable(&project, customers);
        project.DataSources.Add(table);

        TCloneDataSource* orders = TCloneDataSource::CreateOwnQuery(&project);
        project.DataSources.Add(orders);
        orders->Name = QStringLiteral("OpenOrders");
        const QStringList sql{QStringLiteral("SELECT OrderNo, CustNo, OrderDate, ShipDate, Paid, Remark"),
                              QStringLiteral("FROM Orders"), QStringLiteral("WHERE Paid = 0"),
                              QStringLiteral("ORDER BY OrderDate DESC, OrderNo")};
        orders->Query->SetDatabaseName(QStringLiteral("DEMO"));
        orders->DatabaseName = QStringLiteral("DEMO");
        orders->Query->SetSQL(sql);
        orders->QuerySql.Assign(sql);
        // The same open sequence as OrderLinesQuery: a failure returns at once with the query's
        // last error.
        if (!orders->SetSql(sql) || !orders->ReopenQuery()) {
            error = QStringLiteral("the sample query cannot be opened: %1").arg(orders->Query->LastError());
            return false;
        }
        // Filters the filter panel offers for this query.
        orders->SavedFilters.Add(QStringLiteral("CustNo < 20"));
        orders->SavedFilters.Add(QStringLiteral("Remark IS NOT NULL"));

        TDynDBForm* form = project.NewForm();
        form->Select();
        form->Activate();
        form->BindDataSource(table);
        AddLabel(form, TRect(60, 60, 400, 100), QStringLiteral("Customer"));
        bool bound = AddFieldLabel(form, TRect(60, 120, 400, 150), table, QStringLiteral("Company"));
        bound = AddFieldLabel(form, TRect(60, 160, 400, 190), table, QStringLiteral("City")) && bound;
        AddLabel(form, TRect(60, 240, 400, 280), QStringLiteral("Latest open order"));
        // This label reads the orders query although the form itself is bound to the customers
        // table.
        bound = AddFieldLabel(form, TRect(60, 300, 400, 330), orders, QStringLiteral("OrderDate")) && bound;
        // A database without a products table gives a null products source. The short circuit then
        // skips AddEntryForm, and the shared error message below is used.
        TDataSource* productsHost = host.SourceOf(QStringLiteral("Products"));
        TCloneDataSource* products = productsHost ? TCloneDataSource::WrapTable(&project, productsHost) : nullptr;
        if (products)
            project.DataSources.Add(products);
        bound = products && AddEntryForm(project, products) && bound;
        if (!bound) {
            error = QStringLiteral("the demo database lacks a field of the sample");
            return false;
        }
        // OrderLinesQuery writes its own message into error.
        TCloneDataSource* lines = OrderLinesQuery(project, error);
        if (!lines)
            return false;
        if (!AddGroupedReport(project, lines)) {
            error = QStringLiteral("the grouped report cannot be laid out on the demo data");
            return false;
        }
        // file is set before saving, so a write failure still reports the path in both file and
        // error.
        file = QDir(dir).filePath(QStringLiteral("Sample3.KvR"));
        if (!project.SaveProject(file)) {
            error = QStringLiteral("%1: cannot be written").arg(file);
            return false;
        }
    }
    return true;
}

bool WriteLabelSample(const QString& dir, QString& file, QString& error)
{
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("%1: cannot create the directory").arg(dir);
        return false;
    }
    // The session directory is set before the host opens the alias, as in WriteDataSample.
    TSessionDirScope sessionDir(dir);
    THostData host;
    TDataSource* customers = DemoCustomers(host, error);
    if (!customers)
        return false;
    QWidget window;
    window.resize(1024, 768);
    {
        TDYNProject project(nullptr, &window);
        project.CreatedText = QStringLiteral("Kivotek sample: address labels");
        TCloneDataSource* table = TCloneDataSource::WrapTable(&project, customers);
        project.DataSources.Add(table);
        TDynDBForm* form = project.NewForm();
        form->Select();
        form->Activate();
        form->BindDataSource(table);
        // The second built-in sheet: 63.5 x 38.1 mm, three across and seven down.
        const TEtikettenTabelle catalogue;
        // Geometry returns no value for an index without a sheet; then no label is placed and the
        // sample fails below.
        const std::optional<TSheetGeometry> sheet = catalogue.Geometry(2);
        TDynDBForm* previous = CurrentForm;
        CurrentForm = form;
        // CurrentForm stays switched to the form until every text cell is created, because each
        // new sum field is built under the label.
        TDynEtikett* label = sheet ? TDynEtikett::PlaceOnForm(form, *sheet) : nullptr;
        if (label) {
            label->show();
        }
        // Company, contact, street, and zip with city: one line each, in logical pixels.
        struct TLine {
            const char* Field;
            TRect Place;
        };
        // Rectangles inside the label: zip and city share one line, side by side.
        const TLine lines[] = {{"Company", TRect(12, 10, 228, 34)},
                               {"Contact", TRect(12, 38, 228, 60)},
                               {"Street", TRect(12, 64, 228, 86)},
                               {"Zip", TRect(12, 96, 70, 118)},
                               {"City", TRect(74, 96, 228, 118)}};
        // bound starts false without a label. The loop stops at the first missing field, and the
        // texts placed before it stay on the label.
        bool bound = label != nullptr;
        for (const TLine& line : lines) {
            TField* field = table->DataSet ? table->DataSet->FindField(QString::fromLatin1(line.Field)) : nullptr;
            if (!label || !field) {
                bound = false;
                break;
            }
            const TRect& r = line.Place;
            DrawRect = TDrawRect{0, 0, 0, 0, r.Left, r.Top, r.Right, r.Bottom};
            // The text gets the label as its parent, no owning table and the data-field function.
            // Its constructor numbers it by the label's current child count, and OwnerList is set
            // after the Add for later renumbering.
            auto* text = new TDynDBSum(form, label, nullptr, sfDatafield);
            label->Children->Add(text);
            text->OwnerList = label->Children.get();
            text->BindDataSource(table);
            text->BindField(field);
            text->SetContentAlignment(-1, 0);
            // Printed addresses stand on the label alone: no frame, no background.
            text->SetBorderWidth(0);
            text->SetTransparent(true);
            text->show();
        }
        // The label itself loses its border too, like the texts on it.
        if (label)
            label->SetBorderWidth(0);
        CurrentForm = previous;
        if (!bound) {
            error = QStringLiteral("the demo database lacks a field of the label sample");
            return false;
        }
        // The label sample is saved as Sample5.KvR; the data sample uses Sample3.KvR.
        file = QDir(dir).filePath(QStringLiteral("Sample5.KvR"));
        if (!project.SaveProject(file)) {
            error = QStringLiteral("%1: cannot be written").arg(file);
            return false;
        }
    }
    return true;
}
