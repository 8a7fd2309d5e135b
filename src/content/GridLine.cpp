/*
 * A thin black line panel, vertical for orientation 0 and horizontal otherwise, that keeps mouse
 * presses for itself and hands a left-button press, drag and release on to its parent's parent in
 * that widget's coordinates. The receiver is fixed at the press and cleared at the release, so
 * moves are forwarded only while a left-button drag that began on the line goes on.
 */
#include "content/GridLine.h"
#include "objects/DesignerLink.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QMouseEvent>

TGridLine::TGridLine(TComponent* owner, Int16 orientation, QWidget* parent)
    : TPanel(owner, parent), Orientation(orientation)
{
    BevelInner = BevelOuter = TBevelCut::bvNone;
    BorderStyle = TBorderStyle::bsNone;
    SetColor(clBlack);
    if (auto* p = dynamic_cast<TPanel*>(parent))
        SetFont(p->Font());
    else if (parent)
        setFont(parent->font());
    // Orientation 0 gives a 1-pixel-wide, 100-high line at x 10; any other value a 100-wide,
    // 1-high line at y 10.
    if (orientation == 0)
        SetBounds(10, 0, 1, 100);
    else
        SetBounds(0, 10, 100, 1);
}

TGridLine::~TGridLine()
{
    // The designer forgets a help line that goes with its header or footer.
    if (auto* d = Designer())
        d->AidDestroyed(this);
}

void TGridLine::PassOn(QMouseEvent* e)
{
    if (!receiver_)
        return;
    // The event reaches the receiver where it happened, in the receiver's coordinates.
    const QPointF local = receiver_->mapFromGlobal(mapToGlobal(e->position()));
    // Only the local position is changed; scene and global positions, button, buttons and
    // modifiers are kept.
    QMouseEvent copy(e->type(), local, e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                     e->modifiers());
    QApplication::sendEvent(receiver_, &copy);
}

void TGridLine::mousePressEvent(QMouseEvent* e)
{
    // Accepted for every button so the event never reaches the parent; only the left button starts
    // a pass-on.
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    // Null when the line has no parent, and then PassOn does nothing.
    receiver_ = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    PassOn(e);
}

void TGridLine::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    if (receiver_ && (e->buttons() & Qt::LeftButton))
        PassOn(e);
}

void TGridLine::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    PassOn(e);
    // Cleared after the release is passed on, so later moves are no longer forwarded.
    receiver_ = nullptr;
}
