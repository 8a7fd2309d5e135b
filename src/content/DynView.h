#pragma once
// TDynView: the preview. It shows a database form as printed pages, one page at a time, and
// prints from there: the current page, all pages, one sheet per record (serial print), or the
// report group by group. The preview lays out no page itself: it hands the form a canvas (its
// page picture TVPage, or the printer's) and the form paints; a form with a report table lets
// the table run its passes. The preview keeps the page index and the print modes of the form in
// step, moves through pages and groups with its two TVNavigators, and shows how far a long run
// got, with Cancel.
//
// While it is open the preview is the form's TPageOutput (TDynDBForm::Output); it takes itself
// off when it goes. TDynView::Run shows it in its modal window through TDialogs.
#include "data/BoundObject.h"
#include "objects/PageOutput.h"
#include "platform/Canvas.h"
#include "platform/Panel.h"
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class TCloneDataSource;
class TDynDBForm;
class TDynView;

// The buttons of a navigator.
enum TViewButton { vbFirst, vbPrior, vbNext, vbLast };

// The page picture: painted by the form at page size, shown stretched to the widget's size.
class TVPage : public QWidget {
public:
    explicit TVPage(QWidget* parent);
    // The picture at this size, white, with its canvas (the same canvas object every time).
    TCanvas* Fresh(int width, int height);
    TCanvas* Canvas() { return &canvas_; }
    // The picture as painted so far (a running paint is ended first).
    const QImage& Image();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage image_;
    TCanvas canvas_;
};

// Four buttons (first, prior, next, last) that move through pages or groups.
class TVNavigator : public QWidget {
public:
    // hintBase: the text of the "first" button's hint; the other three follow it.
    TVNavigator(QWidget* parent, TDynView* view, int hintBase);
    TDynView* View = nullptr;
    // The data source the navigator moves.
    TCloneDataSource* Source = nullptr;
    QToolButton* Button(TViewButton which) const { return buttons_[size_t(which)]; }
    std::function<void(TViewButton)> OnClick;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    std::array<QToolButton*, 4> buttons_{};
};

// Prints a form's pages onto the printer's running document, as the preview's Print does and as
// `kivotek-batch render` does: one sheet per record for a serial-print form without a report
// table, otherwise the form's own pages (a report's every page). Long runs report to the form's
// preview, or without one to its RunProgress. False when the run was cancelled or the printer
// failed.
bool PrintFormPages(TDynDBForm& form);

class TDynView : public TPanel, public TPageOutput {
    Q_OBJECT
public:
    // The preview of form, created on its window; it becomes the form's output.
    TDynView(QWidget* window, TDynDBForm* form);
    ~TDynView() override;

    // The preview of form in a modal window (through TDialogs): laid out, the first page shown,
    // run to its end; the preview's Close follows. The window's result.
    static int Run(TDynDBForm* form, QWidget* parent = nullptr);

    TDynDBForm* Form() const { return form_; }

    // ---- state ----
    int PageWidth = 0, PageHeight = 0;  // the form's page when the preview was made
    int ZoomMode = 0;                   // 0 full page size, 1 half size
    int GroupIndex = 0;                 // the chosen entry of the group list
    TCanvas* PageCanvas = nullptr;      // the page canvas last handed out

    // ---- controls ----
    QWidget* TopBar = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* PrintPageButton = nullptr;
    QPushButton* SingleGroupButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QWidget* GroupBar = nullptr;
    QComboBox* GroupList = nullptr;
    QLabel* GroupLabel = nullptr;
    TVNavigator* GroupNavigator = nullptr;
    QPushButton* PrintAllButton = nullptr;
    QWidget* BottomBar = nullptr;
    TVNavigator* PageNavigator = nullptr;
    QLabel* PageLabel = nullptr;
    QLabel* PagesLabel = nullptr;
    QPushButton* ZoomButton = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* ProgressLabel = nullptr;
    QPushButton* CancelButton = nullptr;
    QScrollArea* PageArea = nullptr;
    TVPage* Page = nullptr;

    // ---- operations ----
    void Layout();
    // The page labels show the form's page and last page, counted from 1.
    void ShowPageLabels();
    // The form paints the page it is at onto the page picture.
    void RepaintPage();
    void PageNavigate(TViewButton button);
    void GroupNavigate(TViewButton button);
    // The form prints group g of the list onto its canvas.
    void ShowGroup(int g);
    void FillGroupList();
    void SingleGroup();
    // The print commands; each asks where to print (a printer or a PDF file) and is false when
    // nothing complete was printed.
    bool Print();
    bool PrintPage();
    bool PrintAllGroups();
    // Resets the form: group filter, the run, page 0; the group list emptied, full-size zoom.
    void Close();
    void ToggleZoom();
    // The page picture as the form painted it.
    const QImage& PageImage() { return Page->Image(); }
    // The window size that fits the preview.
    QSize WindowSize() const;

    // ---- TPageOutput ----
    TCanvas* FreshPage() override;
    bool RecountNeeded() const override { return recountNeeded_; }
    void SetRecountNeeded(bool value) override { recountNeeded_ = value; }
    void UpdatePageLabels() override { ShowPageLabels(); }
    bool Showing() const override { return true; }
    bool ShowingGroup() const override { return showingGroup_; }
    void SetShowingGroup(bool value) override { showingGroup_ = value; }
    void SourceChanged(TCloneDataSource* source) override;
    void ClearGroupChooser() override;
    void PrintGroupPages() override;
    bool Progress(Int32 records, Int32 pages) override;

    // How long a run goes before its progress shows (milliseconds).
    static int ProgressDelay;

private:
    // The data source the navigators move: the report table's, else the form's.
    TCloneDataSource* NavigationSource() const;
    bool GroupsListed() const;
    bool PrintTableGroups() const;
    // Around a run: Cancel armed and the other controls held; the progress hidden afterwards.
    void BeginWork();
    void EndWork();
    std::array<QWidget*, 3> ProgressWidgets() const;
    // The controls that wait while a run goes on.
    std::array<QWidget*, 4> HeldWidgets() const;
    // Asks where to print and begins the document; then prints, ends or aborts the document and
    // paints the page picture again.
    bool PrintWith(const std::function<bool()>& pages);
    // Every group of the list in list order onto the canvas the form paints on, a sheet each.
    bool PrintEveryGroup();
    void PaintFinished();

    TDynDBForm* form_ = nullptr;
    bool recountNeeded_ = true;
    bool showingGroup_ = false;
    // The Close button ran Close.
    bool closeDone_ = false;
    // The form paints onto the printer's canvas (navigation waits).
    bool printing_ = false;
    int workDepth_ = 0;
    bool cancelled_ = false;
    QElapsedTimer workTimer_;
    // Passed to the data source as the caller of a move that leaves the dataset where it is.
    class TStill : public TBoundObject {
    public:
        QString BoundFieldName() const override { return QString(); }
        void TakeBoundField(TField*) override {}
        void SourceGone(const TCloneSource*) override {}
        void SourceEvent(int, qint64) override {}
        void SourceDataChanged() override {}
        void SourceRepaint() override {}
    } still_;
};
