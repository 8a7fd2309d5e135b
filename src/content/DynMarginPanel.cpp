/*
 * Shows a yellow guide panel that moves along one axis and keeps a separate one-pixel TGridLine
 * under its middle, with the line's position in whole millimetres as its caption. A drag runs
 * BeginDrag, then DragTo, then EndDrag: BeginDrag records the start point and the line offsets,
 * and DragTo moves the guide through Place, which repositions the line using those offsets. A
 * double-click opens an inline QLineEdit, and its Enter key reaches ApplyTypedValue through
 * eventFilter. Vertical guides may also drive help lines on the header and footer; the guide
 * watches those hosts' move and resize events to keep them aligned.
 */
#include "content/DynMarginPanel.h"
#include "content/GridLine.h"
#include "content/Header.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/DynDBForm.h"
#include "shell/Variable.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {
// A point of one widget in the coordinates of another of the same window.
QPoint MapBetween(const QWidget* from, const QWidget* to, QPoint p)
{
    // Null or identical widgets give no mapping to do, so the point comes back unchanged.
    if (!from || !to || from == to)
        return p;
    // Going through global coordinates works for any two widgets, not only for a parent and its
    // child.
    return to->mapFromGlobal(from->mapToGlobal(p));
}

QString MmText(double mm)
{
    // The cast truncates toward zero, so 12.9 mm shows as "12".
    return QString::number(static_cast<qint64>(mm));
}
} // namespace

TDynMarginPanel::TDynMarginPanel(TComponent* owner, Int16 orientation, TDynDBForm* form)
    : TDYNSimpelPanel(owner, form), Form(form), Orientation(orientation)
{
    KindInfo = KindByCode(kcMarginPanel);
    Name = KindInfo.Name + NumberText;
    TFont f;
    f.Charset = 1;
    f.Color = clBlack;
    f.SetHeight(-9);
    f.Name = QStringLiteral("Arial");
    f.Bold = true;
    SetFont(f);
    // The guide keeps no property set and no property rows of its own.
    PropertySet.reset();
    PropertyRows.Clear();
    // The guide shows its text on its own panel, not on a drawing surface.
    Background->hide();
    SetColor(clYellow);
    SetShowCaption(true);
    // The line's first position below is derived from this 10 x 20 size.
    SetBounds(0, 0, 10, 20);
    // The line shares the guide's owner and form; the guide deletes it in its destructor.
    Line = new TGridLine(owner, orientation, form);
    // Without a form the line gets zero length until a later placement.
    const int formWidth = form ? form->Width() : 0;
    const int formHeight = form ? form->Height() : 0;
    if (orientation == 0) {
        Interaction = ibMoveX;
        ParentHeight = formHeight;
        // For example, left 0 and width 10 put the vertical line at x = 5, spanning the whole form
        // height.
        Line->SetBounds(Left() + Width() / 2, 0, 1, formHeight);
    } else {
        // Any orientation other than 0 is treated as a horizontal line.
        Interaction = ibMoveY;
        ParentWidth = formWidth;
        Line->SetBounds(0, Top() + Height() / 2, formWidth, 1);
    }
    // The text is set after the line has its bounds because it reads the line's position.
    ShowPositionText();
    Line->show();
    show();
}

TDynMarginPanel::~TDynMarginPanel()
{
    // Both pointers are QPointers, so a widget already deleted elsewhere reads as null and the
    // delete does nothing.
    delete editor_.data();
    delete Line.data();
    if (auto* d = Designer())
        d->AidDestroyed(this);
}

void TDynMarginPanel::ShowPositionText()
{
    // Before the line exists there is no position to show.
    if (!Line)
        return;
    // The text follows the line, not the panel: a vertical line reports its left edge and a
    // horizontal line its top, each converted to millimetres.
    SetText(Orientation == 0 ? MmText(PixelsToMmX(Line->Left())) : MmText(PixelsToMmY(Line->Top())));
}

void TDynMarginPanel::TakeLineOffsets()
{
    // Guide and line lie on the same form as a rule; then only half the guide's size remains.
    const QPoint origin = Line ? MapBetween(parentWidget(), Line->parentWidget(), QPoint(0, 0)) : QPoint(0, 0);
    // For example, a guide 10 wide on the line's own parent gives origin 0 and LineOffsetX 5.
    LineOffsetX = origin.x() + Width() / 2;
    LineOffsetY = origin.y() + Height() / 2;
}

void TDynMarginPanel::Place(int left, int top, int width, int height)
{
    SetBounds(left, top, width, height);
    // During a drag the offsets stay as BeginDrag took them, so the line keeps a constant distance
    // from the guide while it moves.
    if (!Dragging)
        TakeLineOffsets();
    if (!Line)
        return;
    // A vertical line changes only its x and keeps the recorded ParentHeight; a horizontal line
    // changes only its y.
    if (Orientation == 0)
        Line->SetBounds(Left() + LineOffsetX, 0, 1, ParentHeight);
    else
        Line->SetBounds(0, Top() + LineOffsetY, ParentWidth, 1);
    ShowPositionText();
}

void TDynMarginPanel::ApplyTypedValue(const QString& text)
{
    bool ok = false;
    // Text that is not a whole number, such as "12,5" or an empty string, places the guide at 0
    // mm.
    int v = text.trimmed().toInt(&ok);
    if (!ok)
        v = 0;
    // Reading the form's size again lets the line span the form as it is now; without a form the
    // last recorded sizes are used.
    const int formWidth = Form ? Form->Width() : ParentWidth;
    const int formHeight = Form ? Form->Height() : ParentHeight;
    if (Orientation == 1) {
        // The panel is centred on the target pixel: a target of 100 px with height 20 puts the top
        // at 90 and the line at 100.
        SetTop(static_cast<int>(MmToPixelsY(v)) - Height() / 2);
        ParentWidth = formWidth;
        if (Line)
            Line->SetBounds(0, Height() / 2 + Top(), formWidth, 1);
    } else {
        SetLeft(static_cast<int>(MmToPixelsX(v)) - Width() / 2);
        ParentHeight = formHeight;
        if (Line)
            Line->SetBounds(Width() / 2 + Left(), 0, 1, formHeight);
        // Only vertical guides have help lines to carry along, so only this branch updates them.
        UpdateThroughLines();
    }
    // The text shows the value the guide now stands at.
    SetText(QString::number(v));
    // The line is raised before the guide so that the guide stays above its own line.
    if (Line)
        Line->BringToFront();
    BringToFront();
    Modified = true;
}

void TDynMarginPanel::UpdateThroughLines()
{
    // Horizontal guides and guides without a line have nothing to continue.
    if (Orientation != 0 || !Line)
        return;
    // Either help line may be absent, for instance on a form without a footer.
    for (TGridLine* through : {HeaderLine.data(), FooterLine.data()}) {
        if (!through || !through->parentWidget())
            continue;
        // The line's position is mapped into the host's coordinates; only its x is used, and the
        // help line spans its host's full height.
        const QPoint p = MapBetween(Line->parentWidget(), through->parentWidget(), Line->pos());
        through->SetBounds(p.x(), 0, 1, through->parentWidget()->height());
        through->BringToFront();
    }
}

void TDynMarginPanel::MoveOntoCurrentForm()
{
    if (!CurrentForm)
        return;
    Form = CurrentForm;
    // Raising orders only siblings, so the widgets are reparented before they come to front.
    SetParent(CurrentForm);
    if (Line)
        Line->SetParent(CurrentForm);
    if (Line)
        Line->BringToFront();
    BringToFront();
}

void TDynMarginPanel::ShiftTop(Int32 d)
{
    // Guide and line move by the same d, which keeps their distance.
    SetTop(Top() + d);
    if (Line)
        Line->SetTop(Line->Top() + d);
}

void TDynMarginPanel::ShiftLeft(Int32 d)
{
    SetLeft(Left() + d);
    if (Line)
        Line->SetLeft(Line->Left() + d);
}

// ---- dragging ----

void TDynMarginPanel::BeginDrag(int x, int y)
{
    // StartPoint stays fixed for the whole drag, and DragTo measures each move from it.
    StartPoint = QPoint(x, y);
    Dragging = true;
    setCursor(Qt::PointingHandCursor);
    TakeLineOffsets();
}

void TDynMarginPanel::DragTo(int x, int y)
{
    // The interaction mask limits motion: for a guide moving in x, a press at (5,10) and a move to
    // (8,30) give dx 3 and dy 0.
    const int dx = (Interaction & ibMoveX) ? x - StartPoint.x() : 0;
    const int dy = (Interaction & ibMoveY) ? y - StartPoint.y() : 0;
    Place(Left() + dx, Top() + dy, Width(), Height());
    // Place moves only the guide's own line; the header and footer lines follow here.
    UpdateThroughLines();
}

void TDynMarginPanel::EndDrag()
{
    // The cursor is reset only after a real drag, so a stray release leaves the cursor alone.
    if (Dragging)
        unsetCursor();
    Dragging = false;
}

void TDynMarginPanel::MouseDownLeft(int x, int y, QPoint)
{
    // When everything is locked, a press neither raises the guide nor starts a drag.
    if (AllLocked)
        return;
    if (Line)
        Line->BringToFront();
    BeginDrag(x, y);
}

void TDynMarginPanel::MouseMoved(int x, int y, QPoint, Qt::MouseButtons)
{
    // Moves without an earlier press on this guide are ignored.
    if (AllLocked || !Dragging)
        return;
    DragTo(x, y);
}

void TDynMarginPanel::MouseUpLeft(int, int, QPoint)
{
    EndDrag();
}

// ---- typed values ----

void TDynMarginPanel::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The event is accepted even when locked, so the double-click does not propagate further.
    e->accept();
    if (e->button() == Qt::LeftButton && !AllLocked)
        BeginEdit();
}

void TDynMarginPanel::BeginEdit()
{
    // Only one editor exists at a time, and it needs a parent to sit in.
    if (editor_ || !parentWidget())
        return;
    auto* edit = new QLineEdit(parentWidget());
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(Font().ToQFont());
    edit->setText(Text());
    // The editor covers the guide's bounds but is at least 40 px wide, so a few digits fit.
    edit->setGeometry(Left(), Top(), qMax(40, Width()), Height());
    // The guide filters the editor's keys to catch Enter and Escape.
    edit->installEventFilter(this);
    // Leaving the editor discards what was typed; Enter applies it (eventFilter).
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        // This check makes a finished signal from an editor that is already closed, for example
        // after Enter, do nothing.
        if (editor_ == edit)
            CloseEditor();
    });
    editor_ = edit;
    edit->selectAll();
    edit->show();
    edit->raise();
    edit->setFocus();
}

void TDynMarginPanel::CloseEditor()
{
    if (QLineEdit* edit = editor_) {
        // editor_ is cleared first, so an editingFinished raised by hiding the editor fails the
        // check in BeginEdit's handler and does not re-enter.
        editor_ = nullptr;
        edit->removeEventFilter(this);
        edit->hide();
        // deleteLater is used because this can run inside the editor's own key handling.
        edit->deleteLater();
    }
}

bool TDynMarginPanel::eventFilter(QObject* watched, QEvent* e)
{
    if (editor_ && watched == editor_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape) {
            CloseEditor();
            // Handled keys are consumed, so the editor never sees them.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The text is read before the editor is closed and scheduled for deletion.
            const QString typed = editor_->text();
            CloseEditor();
            ApplyTypedValue(typed);
            return true;
        }
    }
    // The help lines on header and footer keep their place when those move or change size.
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && watched->isWidgetType() &&
        ((HeaderLine && watched == HeaderLine->parentWidget()) || (FooterLine && watched == FooterLine->parentWidget())))
        UpdateThroughLines();
    // Every event, including the host moves handled above, still reaches the base filter.
    return TDYNSimpelPanel::eventFilter(watched, e);
}

// ---- the designer's help lines ----

void TDynMarginPanel::CreateHelpLines(TComponent* owner, TDynDBForm* form,
                                      std::array<TDynMarginPanel*, 4>& guides, std::array<TGridLine*, 4>& lines)
{
    // Old guides and lines are freed first, so repeated calls do not pile up; without a form both
    // arrays stay null.
    FreeHelpLines(guides, lines);
    if (!form)
        return;
    struct Placement { Int16 orientation; int left, top; };
    // Guides 0 and 1 carry vertical lines at x 120 and 30; guides 2 and 3 carry horizontal lines
    // at y 50 and 200.
    static constexpr Placement places[4] = {{0, 120, 4}, {0, 30, 4}, {1, 4, 50}, {1, 4, 200}};
    for (size_t i = 0; i < guides.size(); ++i) {
        guides[i] = new TDynMarginPanel(owner, places[i].orientation, form);
        guides[i]->Place(places[i].left, places[i].top, 10, 20);
    }
    // Lines 0 and 2 continue the guide at 30, lines 1 and 3 the guide at 120.
    TDynMarginPanel* first = guides[1];
    TDynMarginPanel* second = guides[0];
    THeader* hosts[2] = {form->Header, form->Footer};
    for (int h = 0; h < 2; ++h) {
        THeader* host = hosts[h];
        // A missing header or footer leaves its two slots in lines null.
        if (!host)
            continue;
        for (int k = 0; k < 2; ++k) {
            auto* line = new TGridLine(owner, 0, host);
            line->show();
            lines[size_t(2 * h + k)] = line;
            // The host also refers to the line, but the lines array is what FreeHelpLines deletes.
            host->HelpLines[size_t(k)] = line;
            TDynMarginPanel* owner = k == 0 ? first : second;
            (h == 0 ? owner->HeaderLine : owner->FooterLine) = line;
            // Both vertical guides filter both hosts, so either can realign its help lines when a
            // host moves or resizes.
            host->installEventFilter(owner);
        }
    }
    // The help lines start aligned with their guides' lines.
    first->UpdateThroughLines();
    second->UpdateThroughLines();
}

void TDynMarginPanel::FreeHelpLines(std::array<TDynMarginPanel*, 4>& guides, std::array<TGridLine*, 4>& lines)
{
    for (TGridLine*& line : lines) {
        // Help lines are freed before the guides; each guide's destructor deletes only its own
        // Line.
        delete line;
        line = nullptr;
    }
    for (TDynMarginPanel*& guide : guides) {
        delete guide;
        guide = nullptr;
    }
}
