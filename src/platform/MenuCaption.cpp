/*
 * Plain-text label with a pointing-hand cursor that, on a left press, pops its menu up at its own
 * top-left screen corner plus Offset; other buttons go to QLabel.
 */
#include "platform/MenuCaption.h"
#include <QMenu>
#include <QMouseEvent>

TMenuCaption::TMenuCaption(const QString& text, QWidget* parent, QMenu* popup, QPoint offset)
    : QLabel(text, parent), Popup(popup), Offset(offset)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void TMenuCaption::OpenPopup()
{
    // Without a menu the press does nothing.
    if (Popup)
        Popup->popup(mapToGlobal(QPoint(0, 0)) + Offset);
}

void TMenuCaption::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        OpenPopup();
        e->accept();
        return;
    }
    QLabel::mousePressEvent(e);
}
