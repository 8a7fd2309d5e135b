/*
 * Shared helpers for data-bound objects: a dialog for a refused write, a text drawer used by the
 * grid's screen painting and printout, and an event filter that copies left-button mouse activity
 * from a hosted control to its object.
 */
#include "grids/DataControls.h"
#include "objects/DYNPanel.h"
#include "platform/Dialogs.h"
#include "shell/Texts.h"
#include <QMouseEvent>
#include <QWidget>

void ShowWriteError(const QString& message)
{
    TDialogs::Get().MessageDlg(Texts(620).arg(message), TMsgDlgType::Error, mbOK);
}

void DrawCellText(TCanvas& canvas, const TRect& rect, int alignment, const TFont& font, const QString& text)
{
    if (text.isEmpty() || rect.IsEmpty())
        return;
    // A clear brush leaves the cell's fill under the text, and solid is restored afterwards.
    canvas.Brush.Style = bsClear;
    canvas.Font = font;
    const int y = rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2;
    // Rect 0..100 with text 40 wide: left gives x 2, centre 50 - 20 = 30, right 100 - 40 - 4 = 56.
    int x = rect.Left + 2;
    if (alignment == 1)
        x = (rect.Left + rect.Right) / 2 - canvas.TextWidth(text) / 2;
    else if (alignment == 2)
        x = rect.Right - canvas.TextWidth(text) - 4;
    // TextRect clips the text to rect.
    canvas.TextRect(rect, x, y, text);
    canvas.Brush.Style = bsSolid;
}

TMouseForwarder::TMouseForwarder(QWidget* control, TDynPanel* object) : QObject(control), control_(control), object_(object)
{
    control->installEventFilter(this);
}

bool TMouseForwarder::eventFilter(QObject* watched, QEvent* event)
{
    // The QPointer becomes null once the control is destroyed, and then nothing is forwarded.
    if (watched != control_ || !object_)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    // mapTo needs the object to be an ancestor of the control.
    const QPoint p = control_->mapTo(object_, e->position().toPoint());
    const QPoint g = e->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
        // Moves and the release are passed on only after a press that was seen here.
        pressed_ = true;
        object_->MouseDownLeft(p.x(), p.y(), g);
    } else if (type == QEvent::MouseMove && pressed_ && (e->buttons() & Qt::LeftButton)) {
        object_->MouseMoved(p.x(), p.y(), g, e->buttons());
    } else if (type == QEvent::MouseButtonRelease && pressed_ && e->button() == Qt::LeftButton) {
        pressed_ = false;
        object_->MouseUpLeft(p.x(), p.y(), g);
    }
    // The control always gets the event as well.
    return false;
}
