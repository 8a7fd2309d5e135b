/*
 * Runs a command-line tool without windows: RunBatch reads the arguments and hands them to one of
 * four jobs. FileOutline reads an object or project file into a JSON outline of forms, nested
 * panels and data-source entries. RenderProject loads a project and prints its forms to a PDF or
 * to PNG images. WriteDemoProjects builds sample projects in code the way the designer would, and
 * WriteDemoData fills an alias's tables. The outline, render and demo jobs call PrepareSettings
 * first and run under a collecting dialogs object, so any message a reader or the printer would
 * show becomes the error text; several steps set the shared globals CurrentParent, CurrentForm and
 * DrawRect before they create panels.
 */
#include "programs/Batch.h"
#include "content/BarcodeSample.h"
#include "content/DynView.h"
#include "demo/DemoDatabase.h"
#include "content/DynGraphik.h"
#include "content/DynLabel.h"
#include "content/Header.h"
#include "data/CloneTable.h"
#include "data/HostData.h"
#include "programs/DataSample.h"
#include "grids/DynEdit.h"
#include "grids/DynStrGrid.h"
#include "grids/RowColPanel.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/DynMultiPanel.h"
#include "objects/DynRichEdit.h"
#include "objects/ObjectList.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "platform/Printer.h"
#include "platform/db/Session.h"
#include "platform/Screen.h"
#include "programs/DataSample.h"
#include "shell/Variable.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextCursor>
#include <QTextStream>

namespace {
// Sets up what a designer session would normally have set up: a version record when none is set,
// the text table when its probed entry is empty, and printer metrics when the X resolution is
// still 0. Each step has its own test, so calling this again changes nothing.
void PrepareSettings()
{
    if (DesignerVersion.Number == 0) {
        DesignerVersion.Name = QStringLiteral("beta");
        DesignerVersion.Number = 0.1;
        DesignerVersion.Date = DateToDateTime(QDate(2002, 9, 20));
    }
    if (Texts(160).isEmpty())
        FillTextDefaults();
    if (PrinterDpiX == 0) {
        // Without a designer there is nobody to warn: take the metrics quietly.
        TScriptedDialogs quiet;
        TakePrinterMetricsWith(quiet);
    }
}

// Left, top, width and height, taken from the panel's p-fields in that order.
QJsonArray BoundsOf(const TDynPanel* p)
{
    return QJsonArray{p->pleft, p->ptop, p->pwidth, p->pheight};
}

// Walks a panel list recursively and skips empty slots. The "children" key is written only when
// the nested list yields at least one entry. A form whose panel holds one rich text therefore
// gives [{kind, kindName, name, bounds, children: [{kind, kindName, name, bounds}]}].
QJsonArray ObjectsOf(const TObjectList& list)
{
    QJsonArray out;
    for (int i = 0; i < list.Count(); ++i) {
        const TDynPanel* p = list.Panel(i);
        if (!p)
            continue;
        QJsonObject o;
        o["kind"] = p->KindInfo.Code;
        o["kindName"] = p->KindInfo.Name;
        o["name"] = p->Name;
        o["bounds"] = BoundsOf(p);
        const QJsonArray children = ObjectsOf(*p->Children);
        if (!children.isEmpty())
            o["children"] = children;
        out.append(o);
    }
    return out;
}

// The word used for the outline's "source" field; a value outside the three cases gives an empty
// string.
QString SourceKindName(TCloneKind kind)
{
    switch (kind) {
    case HostTable: return QStringLiteral("table");
    case HostQuery: return QStringLiteral("query");
    case OwnQuery: return QStringLiteral("own query");
    }
    return QString();
}

// The date part of the global FileVersion is written as ISO text, e.g. "yyyy-MM-dd".
QJsonObject VersionOf()
{
    QJsonObject v;
    v["number"] = FileVersion.Number;
    v["date"] = DateTimeToDate(FileVersion.Date).toString(Qt::ISODate);
    return v;
}
} // namespace

namespace {
// A file the tool can read: a folder or a missing file is said in the text table's words.
bool IsReadableFile(const QString& fileName, QString& error)
{
    // The folder test comes first because a folder is not a file either; in the other order a
    // folder would get the missing-file message.
    const QFileInfo info(fileName);
    if (info.isDir()) {
        error = Texts(572).arg(fileName);
        return false;
    }
    if (!info.isFile()) {
        error = Texts(573).arg(fileName);
        return false;
    }
    return true;
}
} // namespace

// Picks the reader by extension: an object file is loaded into a temporary multi-panel holder, and
// anything else is read as a project. On failure the collected dialog texts become the error, or a
// generic message when none were collected.
bool FileOutline(const QString& fileName, QJsonObject& outline, QString& error)
{
    PrepareSettings();
    // A program without windows: what the readers would show goes to the error line.
    const TCollectedDialogs dialogs;
    if (!IsReadableFile(fileName, error))
        return false;
    // Stored queries name their aliases: the session works in the program's directory, so that
    // nothing (no demo database) is created in the folder the tool is run from.
    TSessionDirScope sessionDir(WorkDir);
    // The suffix is the text after the last dot, so "a.b.kvo" gives "kvo", which matches because
    // the compare ignores case.
    const QString ext = QFileInfo(fileName).suffix();
    QWidget host;
    host.resize(1024, 768);
    if (ext.compare(QStringLiteral("KvO"), Qt::CaseInsensitive) == 0 ||
        ext.compare(QStringLiteral("~KvO"), Qt::CaseInsensitive) == 0) {
        TDynMultiPanel holder(nullptr, &host);
        // CurrentParent points at the holder only for the load and is restored before the result
        // is checked. A failed load therefore does not leave the global pointing at this
        // stack-local holder once it is destroyed.
        TDynPanel* previousParent = CurrentParent;
        CurrentParent = &holder;
        const bool ok = holder.Children->LoadFromFile(fileName);
        CurrentParent = previousParent;
        if (!ok) {
            error = !dialogs.Texts().isEmpty() ? dialogs.Texts().join(' ')
                                                             : QStringLiteral("%1: cannot be read").arg(fileName);
            return false;
        }
        outline = QJsonObject{{"file", fileName}, {"type", "object"}, {"version", VersionOf()},
                              {"objects", ObjectsOf(*holder.Children)}};
        return true;
    }
    TDYNProject project(nullptr, &host);
    // Every data-source entry of the file is listed, also those the host does not offer here.
    QJsonArray sources;
    const TKindInfo sourceKind = KindByCode(kcDataSource);
    // Installed only for the project load: each data-source entry the reader meets adds one JSON
    // entry tagged with the data-source kind. The callback captures locals by reference, so it is
    // cleared right after the load and before the early return below.
    DataSourceEntryRead() = [&sources, &sourceKind](TCloneKind kind, const QString& name, bool bound) {
        sources.append(QJsonObject{{"kind", sourceKind.Code}, {"kindName", sourceKind.Name}, {"name", name},
                                   {"source", SourceKindName(kind)}, {"bound", bound}});
    };
    const bool read = project.LoadProject(fileName);
    DataSourceEntryRead() = nullptr;
    if (!read) {
        error = !dialogs.Texts().isEmpty() ? dialogs.Texts().join(' ')
                                                         : QStringLiteral("%1: cannot be read").arg(fileName);
        return false;
    }
    QJsonArray forms;
    // Forms are listed in project order, each with its header and footer flags and its nested
    // object tree.
    for (int i = 0; i < project.FormCount(); ++i) {
        TDynDBForm* f = project.Form(i);
        QJsonObject fo{{"kind", f->KindInfo.Code}, {"kindName", f->KindInfo.Name}, {"name", f->Name},
                       {"bounds", BoundsOf(f)}, {"headerOn", f->HeaderOn}, {"footerOn", f->FooterOn},
                       {"objects", ObjectsOf(*f->Children)}};
        forms.append(fo);
    }
    // Only the number of pictures is reported, not their contents.
    outline = QJsonObject{{"file", fileName}, {"type", "project"}, {"version", VersionOf()},
                          {"title", project.Title}, {"pictures", project.Pictures.Count()},
                          {"forms", forms}, {"dataSources", sources}};
    return true;
}

namespace {
// A new panel placed as the designer places one: in the rubber rectangle r, inside parent.
TDynRichEdit* AddPanel(TDynPanel* parent, TDynDBForm* form, const TRect& r, TColor color = clWhite)
{
    // The new panel takes its place from the last four fields of DrawRect. CurrentForm is set only
    // around the constructor and then restored, so the caller's value is kept.
    DrawRect = TDrawRect{0, 0, 0, 0, r.Left, r.Top, r.Right, r.Bottom};
    TDynDBForm* previous = CurrentForm;
    CurrentForm = form;
    auto* o = new TDynRichEdit(form, parent);
    CurrentForm = previous;
    // The panel joins the parent's child list before its colour is set and it is shown.
    parent->Children->Add(o);
    o->SetColor(color);
    o->show();
    return o;
}

// A panel that shows formatted text.
TDynRichEdit* AddRichText(TDynPanel* parent, TDynDBForm* form, const TRect& r, const QString& html)
{
    TDynRichEdit* o = AddPanel(parent, form, r);
    // Setting the HTML alone does not lay it out; the lines and the panel layout are recomputed
    // after it.
    o->EnsureRichText()->setHtml(html);
    o->LayoutLines();
    o->UpdateLayout();
    return o;
}

// A sample's first page, selected as the designer selects a new form.
TDynDBForm* StartForm(TDYNProject& project)
{
    // A new form is selected and activated in the same order the designer uses for a new form.
    TDynDBForm* form = project.NewForm();
    form->Select();
    form->Activate();
    return form;
}

// The first sample: two forms, nested panels, rich text, header and footer, and a picture.
bool WriteFirstSample(const QString& dir, QString& file, QString& error)
{
    QWidget host;
    host.resize(1024, 768);
    TDYNProject project(nullptr, &host);
    project.CreatedText = QStringLiteral("Kivotek sample");
    TDynDBForm* first = StartForm(project);
    AddRichText(first, first, TRect(60, 80, 700, 200),
                QStringLiteral("<h2>Kivotek</h2><p>A <b>run-time</b> form and <i>report</i> designer. "
                               "<span style='color:#c00000'>Red</span>, <u>underlined</u> and "
                               "<s>struck</s> text.</p><ul><li>Forms</li><li>Reports</li><li>Labels</li></ul>"));
    TDynRichEdit* outer = AddPanel(first, first, TRect(60, 240, 460, 520), RGBColor(230, 240, 255));
    TDynRichEdit* inner = AddPanel(outer, first, TRect(20, 20, 220, 160), RGBColor(255, 250, 220));
    AddRichText(inner, first, TRect(10, 10, 190, 100), QStringLiteral("<p>A panel inside a panel.</p>"));
    // A picture made here, kept beside the project.
    QImage picture(120, 80, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(40 + x, 80 + y, 200 - x / 2));
    const QString pictureFile = QDir(dir).filePath(QStringLiteral("KivotekSample.BMP"));
    // The picture must exist on disk before a panel refers to it. This failure sets its own error,
    // while a failed project save below leaves the error empty for the caller to fill.
    if (!picture.save(pictureFile, "BMP")) {
        error = QStringLiteral("cannot write %1").arg(pictureFile);
        return false;
    }
    TDynRichEdit* framed = AddPanel(first, first, TRect(500, 240, 700, 380), clWhite);
    framed->TogglePicture(pictureFile);
    // The header and footer are switched on before text is placed in them.
    first->Header->ToggleOn();
    AddRichText(first->Header, first, TRect(10, 10, 400, 60), QStringLiteral("<p><b>Sample header</b></p>"));
    first->Footer->ToggleOn();
    AddRichText(first->Footer, first, TRect(10, 10, 400, 60), QStringLiteral("<p><i>Sample footer</i></p>"));
    first->UpdateLayout();

    TDynDBForm* second = StartForm(project);
    AddRichText(second, second, TRect(60, 80, 600, 180), QStringLiteral("<p>The second form of the sample.</p>"));
    file = QDir(dir).filePath(QStringLiteral("Sample1.KvR"));
    return project.SaveProject(file);
}
// A formatted grid: a framed title row in bold on blue-grey, striped rows, a wider first column,
// texts in every cell and the figures set to the right.
void AddSampleGrid(TDynDBForm* form, const TRect& r)
{
    // The grid takes its place from DrawRect and its form from CurrentForm. CurrentForm is left
    // pointing at this form afterwards.
    DrawRect = TDrawRect{0, 0, 0, 0, r.Left, r.Top, r.Right, r.Bottom};
    CurrentForm = form;
    const QStringList rows[] = {
        {QStringLiteral("Region"), QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")},
        {QStringLiteral("North"), QStringLiteral("1 240"), QStringLiteral("1 310"), QStringLiteral("1 415")},
        {QStringLiteral("East"), QStringLiteral("980"), QStringLiteral("1 020"), QStringLiteral("1 105")},
        {QStringLiteral("South"), QStringLiteral("1 530"), QStringLiteral("1 480"), QStringLiteral("1 610")},
        {QStringLiteral("West"), QStringLiteral("870"), QStringLiteral("905"), QStringLiteral("960")},
    };
    auto* grid = new TDynStrGrid(form, form, kcGrid, 5, 4);
    form->Children->Add(grid);
    grid->show();
    // The widths add up to 160 + 3 × 100 = 460 inside a 500-wide rectangle, and the rows below to
    // 5 × 28 = 140 inside 160.
    grid->ColumnPanel(0)->Setpwidth(160);
    for (int c = 1; c < 4; ++c)
        grid->ColumnPanel(c)->Setpwidth(100);
    for (int row = 0; row < 5; ++row) {
        grid->RowPanel(row)->Setpheight(28);
        for (int c = 0; c < 4; ++c) {
            TDynRichEdit* cell = grid->Cell(row, c);
            // The text is escaped before it goes into HTML. Columns after the first are
            // right-aligned and the title row is bold, so row 0, column 1 becomes <p
            // align="right"><b>Q1</b></p>.
            const QString text = rows[row][c].toHtmlEscaped();
            const QString align = c > 0 ? QStringLiteral(" align=\"right\"") : QString();
            cell->EnsureRichText()->setHtml(row == 0 ? QStringLiteral("<p%1><b>%2</b></p>").arg(align, text)
                                                     : QStringLiteral("<p%1>%2</p>").arg(align, text));
            cell->LayoutLines();
        }
    }
    TRoWColPanel* title = grid->RowPanel(0);
    title->SetColor(RGBColor(200, 210, 230));
    title->SetBorderWidth(1);
    title->SetBorderSides(4);
    // Rows 2 and 4, the second and fourth data rows, get the stripe colour.
    for (int row : {2, 4})
        grid->RowPanel(row)->SetColor(RGBColor(240, 244, 250));
    grid->SetBorderColor(RGBColor(60, 70, 110));
    grid->UpdateLayout();
}

// The second sample: labels in every alignment, each shape with line styles and fills, edit fields,
// and on its second page a formatted grid.
bool WriteContentSample(const QString& dir, QString& file, QString& error)
{
    QWidget host;
    host.resize(1024, 768);
    TDYNProject project(nullptr, &host);
    project.CreatedText = QStringLiteral("Kivotek sample: labels, shapes and edit fields");
    TDynDBForm* form = StartForm(project);
    auto place = [&](const TRect& r) { DrawRect = TDrawRect{0, 0, 0, 0, r.Left, r.Top, r.Right, r.Bottom}; };
    CurrentForm = form;
    // Labels: three horizontal by three vertical alignments.
    for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 3; ++h) {
            // A 3 × 3 block of labels, 200 apart across and 70 apart down, starting at 60,60.
            place(TRect::FromBounds(60 + h * 200, 60 + v * 70, 180, 56));
            auto* label = new TDynLabel(form, form);
            form->Children->Add(label);
            // The names are indexed by the horizontal then the vertical step, but
            // SetContentAlignment takes the vertical value first.
            label->SetText(HAlignNames[size_t(h)] + QStringLiteral(" / ") + VAlignNames[size_t(v)]);
            label->SetContentAlignment(v, h);
            label->SetColor(RGBColor(255, 255, 230));
            label->show();
        }
    // Shapes: each kind, each line style, filled and not.
    const Int32 shapes[] = {gsLine, gsRectangle, gsCircle, gsEllipse};
    for (int i = 0; i < 4; ++i) {
        for (int style = 0; style < 5; ++style) {
            const int x = 60 + style * 130, y = 300 + i * 110;
            // The circle row (i == 2) gets a 100-high box and the other shapes 80.
            place(TRect::FromBounds(x, y, 100, i == 2 ? 100 : 80));
            auto* shape = new TDynGraphik(form, form, shapes[i]);
            // Shapes join the list through InsertGraphic, not Add like the other panels.
            form->Children->InsertGraphic(shape);
            shape->SetLineType(style);
            // Style 0 is drawn 3 wide. Odd styles of the non-line shapes get a colour: style 1
            // gives RGB(140, 180, 225) and style 3 gives RGB(180, 180, 165).
            shape->SetLineWidth(style == 0 ? 3 : 1);
            if (i > 0 && style % 2 == 1)
                shape->SetColor(RGBColor(120 + style * 20, 180, 255 - style * 30));
            // Only style 4 of the non-line shapes gets the diagonal-cross fill.
            if (i > 0 && style == 4)
                shape->SetFillStyle(bsDiagCross, false);
            shape->UpdateLayout();
        }
    }
    // Edit fields.
    for (int i = 0; i < 3; ++i) {
        // Three edit fields in a row at y 760, starting at x 60, 280 and 500.
        place(TRect::FromBounds(60 + i * 220, 760, 200, 40));
        auto* edit = new TDynEdit(form, form);
        form->Children->Add(edit);
        edit->show();
    }
    form->UpdateLayout();
    // A second page with a formatted grid.
    TDynDBForm* gridForm = StartForm(project);
    AddSampleGrid(gridForm, TRect(60, 80, 560, 240));
    gridForm->UpdateLayout();
    file = QDir(dir).filePath(QStringLiteral("Sample2.KvR"));
    // Unlike the first sample, a failed save here fills in the error itself.
    if (!project.SaveProject(file)) {
        error = QStringLiteral("%1: cannot be written").arg(file);
        return false;
    }
    return true;
}
} // namespace

namespace {
// The printer as render found it, given back when it is done.
class TPrinterScope {
public:
    // Remembers the printer's index, paper and orientation as they were when render began. The
    // destructor aborts an unfinished document, clears the image and file outputs, and puts the
    // printer and paper back only if the index was changed.
    TPrinterScope() : printer_(TPrinter::Get()), index_(printer_.PrinterIndex()), paper_(printer_.Paper()),
                      orientation_(printer_.PaperOrientation())
    {
    }
    ~TPrinterScope()
    {
        if (printer_.Printing())
            printer_.Abort();
        printer_.SetImageOutput(QString(), 0);
        printer_.SetOutputFile(QString());
        if (printer_.PrinterIndex() != index_) {
            printer_.SetPrinterIndex(index_);
            printer_.SetPaper(paper_, orientation_);
        }
    }
    TPrinterScope(const TPrinterScope&) = delete;
    TPrinterScope& operator=(const TPrinterScope&) = delete;

private:
    TPrinter& printer_;
    int index_;
    QPageSize paper_;
    QPageLayout::Orientation orientation_;
};
} // namespace

bool RenderProject(const QString& fileName, const TRenderOptions& options, QTextStream& err, QString& error)
{
    PrepareSettings();
    // Nobody to ask: what would be shown is collected and makes the output incomplete.
    const TCollectedDialogs dialogs;
    if (!IsReadableFile(fileName, error))
        return false;
    TSessionDirScope sessionDir(WorkDir);
    // The host's tables, as the designer offers them: the data sources of a project that wraps
    // them are found again only among the new project's host wrappers.
    OpenHostAlias(Session().HostAlias());
    QWidget host;
    host.resize(1024, 768);
    TDYNProject project(nullptr, &host);
    // The host wrappers must exist before the load so that the loaded data sources can find them.
    project.CollectHostDataSources();
    if (!project.LoadProject(fileName)) {
        error = !dialogs.Texts().isEmpty() ? dialogs.Texts().join(' ') : QStringLiteral("%1: cannot be read").arg(fileName);
        return false;
    }
    // Form 0 means every form and 1..FormCount means one form; a project without forms is refused.
    // With --form 3 on a two-form project the message reads "has no form 3 (it has 2)".
    if (options.Form < 0 || options.Form > project.FormCount() || project.FormCount() == 0) {
        error = QStringLiteral("%1 has no form %2 (it has %3)").arg(fileName).arg(options.Form).arg(project.FormCount());
        return false;
    }
    // Declared after the checks that return early and before the printer is first changed, so
    // every later return restores the printer.
    TPrinterScope printerScope;
    TPrinter& printer = TPrinter::Get();
    if (!options.PngDir.isEmpty()) {
        printer.SetImageOutput(options.PngDir, options.Dpi);
    } else {
        // A printer that is not already the PDF one is switched to it with the same paper and
        // orientation.
        if (!printer.IsPdf()) {
            // The pages were laid out for the printer's paper: the PDF takes the same.
            const QPageSize paper = printer.Paper();
            const QPageLayout::Orientation orientation = printer.PaperOrientation();
            printer.SetPrinterIndex(-1);
            printer.SetPaper(paper, orientation);
        }
        printer.SetOutputFile(options.Pdf);
    }
    const QString title = QFileInfo(fileName).completeBaseName();
    if (!printer.BeginDoc(title)) {
        error = QStringLiteral("%1: the document cannot be begun").arg(options.PngDir.isEmpty() ? options.Pdf : options.PngDir);
        return false;
    }
    bool ok = true;
    QElapsedTimer sinceLine;
    sinceLine.start();
    // Forms are 1-based on the command line: --form 2 gives first = last = 1, and form 0 on a
    // three-form project gives 0..2.
    const int first = options.Form > 0 ? options.Form - 1 : 0;
    const int last = options.Form > 0 ? options.Form - 1 : project.FormCount() - 1;
    for (int i = first; ok && i <= last; ++i) {
        TDynDBForm* form = project.Form(i);
        form->CompletePendingLayout();
        CurrentForm = form;
        // The first form prints on the page that BeginDoc opened; each later form starts a new
        // page.
        if (i > first)
            ok = printer.NewPage();
        // Writes at most one progress line per second to err and always returns true, so printing
        // is never cancelled from here. The callback holds references to locals and is cleared
        // once the form is printed.
        form->RunProgress = [&err, &sinceLine, form](Int32 records, Int32 pages) {
            if (sinceLine.elapsed() >= 1000) {
                err << QStringLiteral("%1: %2").arg(form->Name, Texts(681).arg(records).arg(pages)) << Qt::endl;
                sinceLine.restart();
            }
            return true;
        };
        ok = ok && PrintFormPages(*form);
        form->RunProgress = nullptr;
    }
    CurrentForm = nullptr;
    // The page count is read before EndDoc or Abort ends the document.
    const int pages = printer.PageNumber();
    if (ok)
        ok = printer.EndDoc();
    else
        printer.Abort();
    // A PDF run must leave a non-empty file, and a PNG run exactly one image per page.
    if (ok && options.PngDir.isEmpty())
        ok = QFileInfo(options.Pdf).size() > 0;
    if (ok && !options.PngDir.isEmpty())
        ok = printer.ImageFiles().size() == pages;
    // Any collected dialog text fails the run, even when all pages were written.
    if (!dialogs.Texts().isEmpty()) {
        error = dialogs.Texts().join(' ');
        return false;
    }
    if (!ok) {
        // Only a PDF output is deleted on failure; images already written stay in the folder.
        if (options.PngDir.isEmpty())
            QFile::remove(options.Pdf);
        error = QStringLiteral("%1: the pages could not all be written").arg(options.PngDir.isEmpty() ? options.Pdf : options.PngDir);
    }
    return ok;
}

namespace {
// "render FILE (--pdf OUT | --png DIR [--dpi N]) [--form N]"; false with a reason.
bool ParseRender(const QStringList& args, QString& file, TRenderOptions& options, QString& error)
{
    // Options come as pairs from the third argument on, and a repeated option overrides the
    // earlier one. With "--dpi 5" the value is a number but outside 10..1200, so the message is
    // "--dpi 5 is not a number it takes".
    if (args.size() < 2) {
        error = QStringLiteral("render needs a project file");
        return false;
    }
    file = args[1];
    for (int i = 2; i < args.size(); i += 2) {
        const QString& option = args[i];
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return false;
        }
        const QString& value = args[i + 1];
        bool number = true;
        if (option == QStringLiteral("--pdf")) {
            options.Pdf = value;
        } else if (option == QStringLiteral("--png")) {
            options.PngDir = value;
        } else if (option == QStringLiteral("--dpi")) {
            options.Dpi = value.toInt(&number);
            number = number && options.Dpi >= 10 && options.Dpi <= 1200;
        } else if (option == QStringLiteral("--form")) {
            options.Form = value.toInt(&number);
            number = number && options.Form >= 1;
        } else {
            error = QStringLiteral("unknown option %1").arg(option);
            return false;
        }
        if (!number) {
            error = QStringLiteral("%1 %2 is not a number it takes").arg(option, value);
            return false;
        }
    }
    // Equal emptiness means both outputs were given or neither was; both cases are refused.
    if (options.Pdf.isEmpty() == options.PngDir.isEmpty()) {
        error = QStringLiteral("render writes either --pdf OUT.pdf or --png DIR");
        return false;
    }
    return true;
}
} // namespace

// Writes the samples in a fixed order and stops at the first failure, with written holding the
// files done so far. When a writer fails without a reason, a generic one naming its file is filled
// in.
bool WriteDemoProjects(const QString& dir, QStringList& written, QString& error)
{
    PrepareSettings();
    const TCollectedDialogs dialogs; // nobody to ask: questions are answered No
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("%1: cannot create the directory").arg(dir);
        return false;
    }
    QString file;
    if (!WriteFirstSample(dir, file, error)) {
        if (error.isEmpty())
            error = QStringLiteral("%1: cannot be written").arg(file);
        return false;
    }
    written << file;
    if (!WriteContentSample(dir, file, error))
        return false;
    written << file;
    QString dataFile;
    if (!WriteDataSample(dir, dataFile, error)) {
        if (error.isEmpty())
            error = QStringLiteral("%1: cannot be written").arg(dataFile);
        return false;
    }
    written << dataFile;
    if (!WriteBarcodeSample(dir, file, error)) {
        if (error.isEmpty())
            error = QStringLiteral("%1: cannot be written").arg(file);
        return false;
    }
    written << file;
    if (!WriteLabelSample(dir, file, error))
        return false;
    written << file;
    return true;
}

bool WriteDemoData(const QString& alias, const QString& dir, QString& error)
{
    // An empty directory argument means the program's work directory.
    TSessionDirScope sessionDir(dir.isEmpty() ? WorkDir : dir);
    if (!Session().IsAlias(alias)) {
        error = QStringLiteral("%1: no such alias in %2").arg(alias, Session().AliasFileName());
        return false;
    }
    // The alias DEMO makes its database itself, on first use.
    QSqlDatabase db = Session().LiveDatabase(alias);
    if (!db.isOpen()) {
        error = Session().LastError();
        return false;
    }
    // For DEMO, opening the database above already made it, so nothing is filled here.
    if (alias.compare(QStringLiteral("DEMO"), Qt::CaseInsensitive) == 0)
        return true;
    return FillDemoTables(db, &error);
}

// Exit codes: 0 on success, 1 when a job fails, 2 for wrong usage. Render is tested first because
// it takes a variable number of arguments, demo-data takes two or three, and info and demo exactly
// two.
int RunBatch(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString usage = QStringLiteral(
        "usage: kivotek-batch info FILE | kivotek-batch demo DIR | kivotek-batch demo-data ALIAS [DIR] | "
        "kivotek-batch render FILE (--pdf OUT.pdf | --png DIR [--dpi N]) [--form N]");
    QString error;
    if (!args.isEmpty() && args[0] == QStringLiteral("render")) {
        QString file;
        TRenderOptions options;
        if (!ParseRender(args, file, options, error)) {
            err << error << Qt::endl << usage << Qt::endl;
            return 2;
        }
        if (!RenderProject(file, options, err, error)) {
            // simplified() turns the joined dialog texts, line breaks included, into one line.
            err << error.simplified() << Qt::endl;
            return 1;
        }
        out << (options.PngDir.isEmpty() ? options.Pdf : options.PngDir) << Qt::endl;
        return 0;
    }
    if (args.size() >= 2 && args.size() <= 3 && args[0] == QStringLiteral("demo-data")) {
        // value(2) gives an empty string when no directory is given, which picks the work
        // directory.
        if (!WriteDemoData(args[1], args.value(2), error)) {
            err << error.simplified() << Qt::endl;
            return 1;
        }
        out << args[1] << Qt::endl;
        return 0;
    }
    if (args.size() != 2) {
        err << usage << Qt::endl;
        return 2;
    }
    if (args[0] == QStringLiteral("info")) {
        QJsonObject outline;
        if (!FileOutline(args[1], outline, error)) {
            err << error.simplified() << Qt::endl;
            return 1;
        }
        // The outline goes to out as indented JSON, with no extra line after it.
        out << QJsonDocument(outline).toJson(QJsonDocument::Indented);
        return 0;
    }
    if (args[0] == QStringLiteral("demo")) {
        QStringList written;
        if (!WriteDemoProjects(args[1], written, error)) {
            err << error.simplified() << Qt::endl;
            return 1;
        }
        for (const QString& f : written)
            out << f << Qt::endl;
        return 0;
    }
    err << usage << Qt::endl;
    return 2;
}
