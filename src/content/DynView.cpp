/*
 * Previews a form's pages in a modal dialog, painting them onto an offscreen image, and lets the
 * user page through records or groups, zoom, and print. TDynView makes itself the form's Output,
 * through which PrintFormPages reports progress, and it points the form's PaintCanvas at either
 * the preview canvas or the printer canvas. BeginWork and EndWork bracket long work with a nesting
 * counter; during that work the controls are disabled and, after ProgressDelay milliseconds, a
 * progress bar and Cancel button replace the page labels. Every print command runs through
 * PrintWith, which opens the document, runs a page routine with printing_ set, and then ends or
 * aborts the document. TVPage holds the image, and TVNavigator supplies the four first, prior,
 * next and last buttons.
 */
#include "content/DynView.h"
#include "data/CloneTable.h"
#include "objects/DynDBForm.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/DataSet.h"
#include "report/DynPrintTabelle.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>

namespace {
// Layout stacks the top bar, the optional group bar, the page area and the bottom bar using these
// heights.
constexpr int TopBarHeight = 28;
constexpr int GroupBarHeight = 32;
constexpr int BottomBarHeight = 36;

QWidget* NewBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, ToQColor(clSilver));
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);
    return bar;
}

QPushButton* NewButton(QWidget* parent, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    // Without focus, clicking a button does not take keyboard focus away.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Page numbers for people count from 1; the form's index counts from 0.
QString Counted(int text, int index)
{
    // Index 0 shows as 1, and the -1 floor used by ShowPageLabels shows as 0.
    return Texts(text) + QStringLiteral("  ") + QString::number(index + 1);
}
} // namespace

// ---- TVPage ----

TVPage::TVPage(QWidget* parent) : QWidget(parent), canvas_(&image_, TCanvasKind::Page)
{
    // The widget is marked opaque because paintEvent covers its whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TCanvas* TVPage::Fresh(int width, int height)
{
    // Painting on the image is ended before the image can be reallocated or cleared.
    canvas_.EndPaint();
    // Zero or negative sizes become 1 px, so the image is never null.
    const QSize size(qMax(1, width), qMax(1, height));
    // The image is reallocated only when its size changes; otherwise it is reused and wiped white.
    if (image_.size() != size)
        image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::white);
    canvas_.SetDevice(&image_);
    return &canvas_;
}

const QImage& TVPage::Image()
{
    // Any pending drawing is ended so that the returned image is complete.
    canvas_.EndPaint();
    return image_;
}

void TVPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    canvas_.EndPaint();
    if (image_.isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(rect(), image_);
}

// ---- TVNavigator ----

TVNavigator::TVNavigator(QWidget* parent, TDynView* view, int hintBase) : QWidget(parent), View(view)
{
    // Button i reports static_cast<TViewButton>(i), so the icon order must follow the enum's
    // order.
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                                   QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icons[i]));
        // The tooltips are four consecutive texts starting at hintBase.
        b->setToolTip(Texts(hintBase + i));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] {
            if (OnClick)
                OnClick(static_cast<TViewButton>(i));
        });
        buttons_[size_t(i)] = b;
    }
}

void TVNavigator::resizeEvent(QResizeEvent*)
{
    // The widths are equal and the last button takes the remainder: a width of 121 gives 30, 30,
    // 30 and 31.
    const int w = width() / 4;
    for (int i = 0; i < 4; ++i)
        buttons_[size_t(i)]->setGeometry(i * w, 0, i == 3 ? width() - 3 * w : w, height());
}

// ---- printing a form's pages ----

bool PrintFormPages(TDynDBForm& form)
{
    TPrinter& printer = TPrinter::Get();
    TCanvas* canvas = printer.Canvas();
    // Without an open document nothing is painted and false is returned.
    if (!printer.Printing() || !canvas)
        return false;
    // Progress goes to an attached view first, then to the form's RunProgress; with neither,
    // printing simply continues.
    const auto progress = [&form](Int32 records, Int32 pages) {
        if (form.Output)
            return form.Output->Progress(records, pages);
        return !form.RunProgress || form.RunProgress(records, pages);
    };
    bool ok = true;
    // Every path through this function clears PrintAllPages at the end.
    PrintAllPages = true;
    form.PaintCanvas = canvas;
    TCloneDataSource* source = form.DataSource;
    // Report tables, non-serial forms and forms without data get a single paint.
    if (form.SerialPrint && !form.ReportTable && source && source->DataSet) {
        // One sheet per record: a new sheet for every record after the first, whatever the form
        // counted as its last page.
        PaintingForOutput = true;
        source->MoveFirst();
        form.PageIndex = 0;
        TDataSet* data = source->DataSet;
        while (ok && !data->Eof()) {
            form.PaintTo(*canvas);
            source->MoveNext();
            ++form.PageIndex;
            // PageIndex counts the sheets printed so far and is passed as both counts.
            ok = progress(form.PageIndex, form.PageIndex);
            // No new page follows the last record, so no blank sheet trails the document.
            if (ok && !data->Eof())
                ok = printer.NewPage();
        }
        PaintingForOutput = false;
        // The record and the page index go back to the start so the preview opens on the first
        // record.
        source->MoveFirst();
        form.PageIndex = 0;
    } else {
        form.PaintTo(*canvas);
    }
    PrintAllPages = false;
    return ok;
}

// ---- TDynView ----

int TDynView::ProgressDelay = 400;

TDynView::TDynView(QWidget* window, TDynDBForm* form) : TPanel(nullptr, window), form_(form)
{
    BevelInner = TBevelCut::bvLowered;
    BevelOuter = TBevelCut::bvRaised;
    BevelWidth = 2;
    SetColor(DesignerColor);
    // The preview image is made at the form's page size.
    PageWidth = form->pwidth;
    PageHeight = form->pheight;

    PageArea = new QScrollArea(this);
    PageArea->setFrameShape(QFrame::NoFrame);
    PageArea->setBackgroundRole(QPalette::Window);
    QPalette areaPalette = PageArea->palette();
    areaPalette.setColor(QPalette::Window, ToQColor(clSilver));
    PageArea->setPalette(areaPalette);
    Page = new TVPage(PageArea);
    PageArea->setWidget(Page);
    // Page keeps the size that Layout gives it and scrolls inside the area.
    PageArea->setWidgetResizable(false);

    TopBar = NewBar(this);
    const bool serial = form->SerialPrint && !form->ReportTable;
    // Serial-print forms get a different caption on the print button.
    PrintButton = NewButton(TopBar, Texts(serial ? 0 : 119));
    PrintPageButton = NewButton(TopBar, Texts(404));
    SingleGroupButton = NewButton(TopBar, Texts(414));
    CloseButton = NewButton(TopBar, Texts(412));

    GroupBar = NewBar(this);
    GroupList = new QComboBox(GroupBar);
    GroupList->setFocusPolicy(Qt::NoFocus);
    GroupLabel = new QLabel(Texts(205), GroupBar);
    GroupLabel->setWordWrap(true);
    GroupNavigator = new TVNavigator(GroupBar, this, 686);
    PrintAllButton = NewButton(GroupBar, Texts(402));
    // The group bar stays hidden until groups are listed; Layout shows it then.
    GroupBar->hide();

    BottomBar = NewBar(this);
    PageNavigator = new TVNavigator(BottomBar, this, 682);
    PageLabel = new QLabel(BottomBar);
    PagesLabel = new QLabel(BottomBar);
    ZoomButton = NewButton(BottomBar, Texts(100));
    ProgressLabel = new QLabel(BottomBar);
    ProgressBar = new QProgressBar(BottomBar);
    ProgressBar->setTextVisible(false);
    CancelButton = NewButton(BottomBar, Texts(680));
    // The progress widgets stay hidden until Progress shows them.
    for (QWidget* w : ProgressWidgets())
        w->hide();

    connect(PrintButton, &QPushButton::clicked, this, [this] { Print(); });
    connect(PrintPageButton, &QPushButton::clicked, this, [this] { PrintPage(); });
    connect(SingleGroupButton, &QPushButton::clicked, this, [this] { SingleGroup(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        // closeDone_ tells Run that Close has already been done.
        Close();
        closeDone_ = true;
        // Only a dialog parent is ended, with mrAbort.
        if (auto* window = qobject_cast<QDialog*>(parentWidget()))
            window->done(mrAbort);
    });
    connect(GroupList, &QComboBox::activated, this, [this](int index) { ShowGroup(index); });
    connect(PrintAllButton, &QPushButton::clicked, this, [this] { PrintAllGroups(); });
    connect(ZoomButton, &QPushButton::clicked, this, [this] { ToggleZoom(); });
    // Cancel only sets the flag; the next Progress call returns false.
    connect(CancelButton, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    PageNavigator->OnClick = [this](TViewButton b) { PageNavigate(b); };
    GroupNavigator->OnClick = [this](TViewButton b) { GroupNavigate(b); };

    // The destructor unregisters the view only if it is still the form's Output.
    form->Output = this;
    PageCanvas = Page->Fresh(PageWidth, PageHeight);
    // A form that prints group by group shows its groups from the start.
    if (form->GroupPrint)
        FillGroupList();
}

TDynView::~TDynView()
{
    if (form_ && form_->Output == this)
        form_->Output = nullptr;
    // PaintCanvas is cleared only while it still points at this view's canvas, since that canvas
    // goes away with the view.
    if (form_ && form_->PaintCanvas == Page->Canvas())
        form_->PaintCanvas = nullptr;
}

int TDynView::Run(TDynDBForm* form, QWidget* parent)
{
    // With no form, no window is shown and mrCancel is returned.
    if (!form)
        return mrCancel;
    QDialog window(parent);
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, ToQColor(DesignerColor));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    window.setWindowTitle(Texts(99));
    window.resize(744, 550);
    // The window starts at 744 x 550, centred on the screen; Layout later resizes it to
    // WindowSize.
    window.move((TScreen::Width() - 744) / 2, (TScreen::Height() - 550) / 2);
    // The view is deleted explicitly below, before the stack window goes out of scope.
    auto* view = new TDynView(&window, form);
    view->Layout();
    view->RepaintPage();
    const int result = TDialogs::Get().ExecModal(window);
    // Close runs after the dialog ends unless the Close button already ran it.
    if (!view->closeDone_)
        view->Close();
    delete view;
    return result;
}

TCloneDataSource* TDynView::NavigationSource() const
{
    // A report table with its own data source drives navigation instead of the form's source.
    if (form_->ReportTable && form_->ReportTable->DataSource)
        return form_->ReportTable->DataSource;
    return form_->DataSource;
}

bool TDynView::GroupsListed() const
{
    // Whether the combo has any items decides the group bar's visibility and the height Layout
    // reserves for it.
    return GroupList->count() > 0;
}

bool TDynView::PrintTableGroups() const
{
    const auto* table = dynamic_cast<const TPrintTabelle*>(form_->ReportTable);
    // The single-group button appears only for a TPrintTabelle whose GroupLevel is above 0.
    return table && table->GroupLevel > 0;
}

QSize TDynView::WindowSize() const
{
    // The margins added for the window frame differ by zoom mode.
    return ZoomMode == 1 ? QSize(Width() + 6, Height() + 28) : QSize(Width() + 8, Height() + 26);
}

void TDynView::Layout()
{
    SingleGroupButton->setVisible(PrintTableGroups());
    const bool listed = GroupsListed();
    const int groupHeight = listed ? GroupBarHeight : 0;
    int pageW = 0, pageH = 0;
    if (ZoomMode == 1) {
        // In half size, for example, an 800 x 1100 page shows as 400 x 550, and the view's height
        // becomes min(550 + 36 + 28 + 8, screen height) + 4 with no group bar.
        const int h = qMin(RoundHalfEven(PageHeight * 0.5 + BottomBarHeight + TopBarHeight + groupHeight + 8),
                           TScreen::Height());
        const int w = qMin(RoundHalfEven(PageWidth * 0.5 + 8), TScreen::Width());
        pageW = RoundHalfEven(PageWidth * 0.5);
        pageH = RoundHalfEven(PageHeight * 0.5);
        SetBounds(0, 0, w + 2, h + 4);
        PageArea->setGeometry(2, groupHeight + TopBarHeight + 6, Width(),
                              Height() - BottomBarHeight - TopBarHeight - groupHeight - 6);
    } else {
        // At full size, the page is the printer page converted to screen pixels; the view fills
        // the screen less margins, and the area is 24 px wider than the page and centred.
        pageW = RoundHalfEven(PageWidthDots * ScreenPerPrinterX);
        pageH = RoundHalfEven(PageHeightDots * ScreenPerPrinterY);
        SetBounds(0, 0, TScreen::Width() - 10, TScreen::Height() - 50);
        const int a = pageW + 24;
        PageArea->setGeometry((Width() - a) / 2, groupHeight + TopBarHeight + 10, a,
                              Height() - BottomBarHeight - TopBarHeight - groupHeight - 16);
    }
    Page->setGeometry(0, 0, pageW, pageH);

    TopBar->setGeometry(0, 0, Width(), TopBarHeight);
    PrintButton->setGeometry(1, 1, 65, TopBarHeight - 2);
    PrintPageButton->setGeometry(66, 1, 94, TopBarHeight - 2);
    SingleGroupButton->setGeometry(165, 3, 94, 22);
    CloseButton->setGeometry(Width() - 65, 1, 64, TopBarHeight - 2);

    GroupBar->setVisible(listed);
    if (listed) {
        GroupBar->setGeometry(0, TopBarHeight, Width(), GroupBarHeight);
        GroupList->setGeometry(1, 4, 180, 24);
        PrintAllButton->setGeometry(Width() - 91, 1, 90, GroupBarHeight - 2);
        if (ZoomMode == 1) {
            GroupLabel->setGeometry(184, 0, 50, GroupBarHeight);
            GroupNavigator->setGeometry(Width() - 171, 2, 80, 24);
        } else {
            GroupLabel->setGeometry(184, 0, 90, GroupBarHeight);
            GroupNavigator->setGeometry((Width() - 180) / 2, 2, 180, 24);
        }
    }

    BottomBar->setGeometry(0, Height() - BottomBarHeight, Width(), BottomBarHeight);
    ZoomButton->setGeometry(2, 6, 64, BottomBarHeight - 8);
    ProgressLabel->setGeometry(72, 6, 150, BottomBarHeight - 8);
    ProgressBar->setGeometry(226, 10, qMax(40, Width() - 226 - 76), BottomBarHeight - 20);
    CancelButton->setGeometry(Width() - 70, 6, 64, BottomBarHeight - 8);
    // The labels are placed after the bottom bar because they centre on its width.
    ShowPageLabels();
    // A dialog parent is resized to fit the new layout.
    if (auto* window = qobject_cast<QDialog*>(parentWidget()))
        window->resize(WindowSize());
    Page->show();
}

void TDynView::ShowPageLabels()
{
    // Page labels appear only for forms with several pages, and never while the progress bar
    // occupies the bar.
    const bool shown = (form_->ReportTable || form_->GroupPrint || form_->SerialPrint || form_->DataPages) &&
                       !ProgressBar->isVisible();
    PageNavigator->setVisible(shown);
    PageLabel->setVisible(shown);
    PagesLabel->setVisible(shown);
    if (!shown)
        return;
    PageNavigator->setGeometry((BottomBar->width() - 120) / 2, 6, 120, BottomBarHeight - 8);
    PageNavigator->Source = NavigationSource();
    const int last = form_->LastRecordIndex;
    // The page is clamped to the last index; with no records, last is -1 and both labels show 0.
    const int page = form_->PageIndex < last ? form_->PageIndex : last;
    PageLabel->setText(Counted(206, qMax(page, -1)));
    PagesLabel->setText(Counted(207, qMax(last, -1)));
    const int x = PageNavigator->geometry().right() + 20;
    PageLabel->adjustSize();
    PagesLabel->adjustSize();
    PageLabel->move(x, (BottomBarHeight - PageLabel->height()) / 2);
    // The page count sits 20 px to the right of the page label, once both are sized.
    PagesLabel->move(x + PageLabel->width() + 20, (BottomBarHeight - PagesLabel->height()) / 2);
}

TCanvas* TDynView::FreshPage()
{
    PageCanvas = Page->Fresh(PageWidth, PageHeight);
    ShowPageLabels();
    // FreshPage also lays out again, since the page size may have changed.
    Layout();
    return PageCanvas;
}

void TDynView::PaintFinished()
{
    ShowPageLabels();
    Page->update();
}

std::array<QWidget*, 3> TDynView::ProgressWidgets() const
{
    return {ProgressLabel, ProgressBar, CancelButton};
}

std::array<QWidget*, 4> TDynView::HeldWidgets() const
{
    return {TopBar, GroupBar, PageNavigator, ZoomButton};
}

void TDynView::BeginWork()
{
    // Only the outermost call clears the cancel flag, starts the timer and disables the controls.
    if (workDepth_++ > 0)
        return;
    cancelled_ = false;
    workTimer_.start();
    for (QWidget* w : HeldWidgets())
        w->setEnabled(false);
}

void TDynView::EndWork()
{
    // Inner calls return early; the reset to 0 keeps extra EndWork calls from leaving the counter
    // negative.
    if (--workDepth_ > 0)
        return;
    workDepth_ = 0;
    for (QWidget* w : ProgressWidgets())
        w->hide();
    for (QWidget* w : HeldWidgets())
        w->setEnabled(true);
    ShowPageLabels();
}

bool TDynView::Progress(Int32 records, Int32 pages)
{
    // Once cancelled, every call returns false until the next outermost BeginWork clears the flag.
    if (cancelled_)
        return false;
    // Outside of work, progress is not shown at all.
    if (workDepth_ == 0)
        return true;
    if (!ProgressBar->isVisible()) {
        // Work shorter than ProgressDelay never shows progress.
        if (workTimer_.elapsed() < ProgressDelay)
            return true;
        // The first page of a long report is counted before the window is shown: show it now,
        // so that Cancel can be reached.
        if (auto* window = qobject_cast<QDialog*>(parentWidget()); window && !window->isVisible())
            window->show();
        PageNavigator->hide();
        PageLabel->hide();
        PagesLabel->hide();
        for (QWidget* w : ProgressWidgets())
            w->show();
    }
    const TCloneDataSource* source = NavigationSource();
    const int total = source && source->DataSet ? source->DataSet->RecordCount() : 0;
    // The range comes from the navigation source's record count; a total of zero gives a range of
    // 0 to 0 and value 0.
    ProgressBar->setRange(0, qMax(total, 0));
    ProgressBar->setValue(qBound(0, static_cast<int>(records), qMax(total, 0)));
    ProgressLabel->setText(Texts(681).arg(records).arg(pages));
    // processEvents keeps Cancel clickable and may run its handler, so the flag is read again
    // afterwards.
    QCoreApplication::processEvents();
    return !cancelled_;
}

void TDynView::RepaintPage()
{
    BeginWork();
    FreshPage();
    // A form printing a page per record counts its records (as its paint does) before the first
    // page, so that the labels show them.
    TCloneDataSource* source = form_->DataSource;
    // An empty data set makes LastRecordIndex -1.
    if (!form_->ReportTable && source && source->DataSet && (form_->SerialPrint || form_->DataPages))
        form_->LastRecordIndex = source->DataSet->RecordCount() - 1;
    // The page is hidden while the form paints and shown again afterwards.
    Page->hide();
    form_->PaintTo(*PageCanvas);
    Page->show();
    PaintFinished();
    EndWork();
}

void TDynView::PageNavigate(TViewButton button)
{
    TCloneDataSource* source = NavigationSource();
    // There is no navigation while printing or without a source.
    if (printing_ || !source)
        return;
    // Close and a failed ShowGroup set recountNeeded_; navigating clears it.
    recountNeeded_ = false;
    const int last = form_->LastRecordIndex;
    switch (button) {
    case vbFirst:
        source->MoveFirst(&still_);
        form_->PageIndex = 0;
        break;
    case vbPrior:
        // Prior on the first page and Next on the last page return without repainting.
        if (form_->PageIndex <= 0)
            return;
        source->MovePrior(&still_);
        --form_->PageIndex;
        break;
    case vbNext:
        if (form_->PageIndex >= last)
            return;
        source->MoveNext(&still_);
        ++form_->PageIndex;
        break;
    case vbLast:
        source->MoveLast();
        // With no records, the last page index is clamped to 0.
        form_->PageIndex = qMax(0, last);
        break;
    }
    RepaintPage();
}

void TDynView::GroupNavigate(TViewButton button)
{
    if (printing_ || !NavigationSource())
        return;
    recountNeeded_ = false;
    const int count = GroupList->count();
    if (count == 0)
        return;
    // Group moves are bounded by the number of listed groups.
    int g = GroupIndex;
    switch (button) {
    case vbFirst: g = 0; break;
    case vbPrior:
        if (GroupIndex <= 0)
            return;
        g = GroupIndex - 1;
        break;
    case vbNext:
        if (GroupIndex >= count - 1)
            return;
        g = GroupIndex + 1;
        break;
    case vbLast: g = count - 1; break;
    }
    ShowGroup(g);
}

void TDynView::ShowGroup(int g)
{
    // PageIndex is reset even when g is out of range.
    form_->PageIndex = 0;
    if (g < 0 || g >= GroupList->count())
        return;
    GroupIndex = g;
    {
        // The combo's signals are blocked while its selection follows g.
        const QSignalBlocker blocker(GroupList);
        GroupList->setCurrentIndex(g);
    }
    // While printing, the caller has already bracketed the work and set the printer canvas, so the
    // preview page is left alone.
    if (!printing_) {
        BeginWork();
        FreshPage();
        form_->PaintCanvas = PageCanvas;
    }
    // A false result from PrintNextGroup means a recount is needed.
    if (!form_->PrintNextGroup(g))
        recountNeeded_ = true;
    if (!printing_) {
        PaintFinished();
        EndWork();
    }
}

void TDynView::FillGroupList()
{
    const TCloneDataSource* source = NavigationSource();
    {
        const QSignalBlocker blocker(GroupList);
        GroupList->clear();
        if (source)
            for (int i = 0; i < source->Groups.Count(); ++i)
                GroupList->addItem(source->Groups.Strings(i));
        // GroupIndex is clamped to the new list: 5 with three groups becomes 2, and an empty list
        // gives 0 with no selection.
        GroupIndex = qBound(0, GroupIndex, qMax(0, GroupList->count() - 1));
        GroupList->setCurrentIndex(GroupList->count() > 0 ? GroupIndex : -1);
    }
    GroupNavigator->Source = const_cast<TCloneDataSource*>(source);
}

void TDynView::SourceChanged(TCloneDataSource*)
{
    FillGroupList();
    // The layout is redone because the group bar may appear or vanish.
    Layout();
}

void TDynView::ClearGroupChooser()
{
    GroupList->clear();
    GroupIndex = 0;
    Layout();
}

void TDynView::SingleGroup()
{
    // The state is read before Close clears the group list.
    const bool wasListed = GroupsListed();
    Close();
    // The group view is switched off when groups are listed and on otherwise.
    form_->GroupPrint = wasListed;
    form_->ToggleGroupPrint();
    // When groups were listed, clearing the chooser hides the group bar.
    if (wasListed)
        ClearGroupChooser();
    form_->PaintCanvas = PageCanvas;
    Layout();
    // If the toggle led to a group list, the first group is shown; otherwise the plain page is
    // repainted.
    if (GroupsListed())
        ShowGroup(0);
    else
        RepaintPage();
}

bool TDynView::PrintWith(const std::function<bool()>& pages)
{
    TPrinter& printer = TPrinter::Get();
    // If the user declines an output, false is returned without a message.
    if (!printer.ChooseOutput(form_->Name))
        return false;
    if (!printer.BeginDoc(form_->Name)) {
        printer.RestoreOutput();
        TDialogs::Get().MessageDlg(Texts(690), TMsgDlgType::Error, mbOK);
        return false;
    }
    // The PDF path is kept so that a failed run can remove the file.
    const QString pdf = printer.IsPdf() ? printer.OutputFile() : QString();
    BeginWork();
    printing_ = true;
    // A cancel during the pages counts as failure even when the routine returned true.
    bool ok = pages() && !cancelled_;
    printing_ = false;
    // The form may have ended the document itself.
    if (printer.Printing()) {
        if (ok)
            ok = printer.EndDoc();
        else
            printer.Abort();
    }
    // The flag is read here to choose the message: a user cancel gets no error dialog.
    const bool cancelled = cancelled_;
    EndWork();
    printer.RestoreOutput();
    // Every path after BeginDoc hands the preview canvas back to the form.
    form_->PaintCanvas = PageCanvas;
    if (!ok) {
        // Half a document is no document.
        if (!pdf.isEmpty())
            QFile::remove(pdf);
        if (!cancelled)
            TDialogs::Get().MessageDlg(Texts(691), TMsgDlgType::Error, mbOK);
    }
    return ok;
}

bool TDynView::Print()
{
    const bool ok = PrintWith([this] { return PrintFormPages(*form_); });
    PrintAllPages = false;
    // The preview is repainted after printing.
    RepaintPage();
    return ok;
}

bool TDynView::PrintPage()
{
    // PrintAllPages is set only for group-print forms, and only while the current group prints.
    PrintAllPages = form_->GroupPrint;
    const bool ok = PrintWith([this] {
        form_->PaintCanvas = TPrinter::Get().Canvas();
        if (form_->GroupPrint)
            ShowGroup(GroupIndex);
        else
            form_->PaintTo(*TPrinter::Get().Canvas());
        // The routine returns true, so failure comes only from a cancel or from EndDoc.
        return true;
    });
    PrintAllPages = false;
    return ok;
}

bool TDynView::PrintEveryGroup()
{
    TPrinter& printer = TPrinter::Get();
    const int count = GroupList->count();
    for (int g = 0; g < count; ++g) {
        // Each group after the first starts a new sheet while the printer canvas is the target; a
        // failed NewPage stops the loop.
        if (g > 0 && printer.Printing() && form_->PaintCanvas == printer.Canvas() && !printer.NewPage())
            return false;
        ShowGroup(g);
        // Progress is reported once per group, and a cancel stops the loop.
        if (!Progress(g + 1, g + 1))
            return false;
    }
    return true;
}

void TDynView::PrintGroupPages()
{
    const bool wasPrinting = printing_;
    // The previous printing_ value comes back afterwards, so a call inside a print run leaves it
    // set.
    printing_ = true;
    PrintEveryGroup();
    printing_ = wasPrinting;
}

bool TDynView::PrintAllGroups()
{
    // The group filter is built before printing, and SavedFilter is restored on the source
    // afterwards.
    form_->BuildGroupFilter();
    // The chosen group is remembered because printing walks through every group.
    const int chosen = GroupIndex;
    PrintAllPages = form_->GroupPrint;
    const bool ok = PrintWith([this] {
        form_->PaintCanvas = TPrinter::Get().Canvas();
        return PrintEveryGroup();
    });
    PrintAllPages = false;
    GroupIndex = chosen;
    // The selection comes back only if that index still exists.
    if (GroupIndex < GroupList->count()) {
        const QSignalBlocker blocker(GroupList);
        GroupList->setCurrentIndex(GroupIndex);
    }
    form_->PaintCanvas = PageCanvas;
    if (TCloneDataSource* source = NavigationSource())
        source->SetFilterText(form_->SavedFilter);
    return ok;
}

void TDynView::Close()
{
    // Close marks a recount as needed, returns to page 0, resets a report table's group filter and
    // ends its run, and clears the group list.
    recountNeeded_ = true;
    form_->PageIndex = 0;
    if (auto* table = dynamic_cast<TPrintTabelle*>(form_->ReportTable)) {
        form_->ResetGroupFilter();
        table->EndRun();
    }
    showingGroup_ = false;
    GroupList->clear();
    GroupIndex = 0;
    GroupBar->hide();
    // Zoom goes back to 0 here without a new layout.
    ZoomMode = 0;
}

void TDynView::ToggleZoom()
{
    // ZoomMode alternates between 0 and 1.
    ZoomMode = 1 - ZoomMode;
    Page->hide();
    Layout();
    Page->show();
}
