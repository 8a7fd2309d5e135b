#pragma once
// TMenuCaption: a caption of a menu strip (the designer's main menu, the text editor's menu bar):
// a label that opens its popup at its own screen position plus an offset when it is pressed.
#include <QLabel>
#include <QPoint>

class QMenu;

class TMenuCaption : public QLabel {
    Q_OBJECT
public:
    TMenuCaption(const QString& text, QWidget* parent, QMenu* popup, QPoint offset);

    QMenu* Popup = nullptr;
    QPoint Offset;
    void OpenPopup();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};
