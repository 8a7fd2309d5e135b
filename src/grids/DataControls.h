#pragma once
// What the data-bound kinds share: the message of a write the engine refused, the text of a grid
// cell, and passing the mouse from a hosted control on to its object.
#include "platform/Canvas.h"
#include <QObject>
#include <QPointer>

class TDynPanel;
class QWidget;

// Shows that a typed value could not be written, with the engine's message.
void ShowWriteError(const QString& message);

// Draws a cell's text inside rect, centred vertically, aligned 0 left, 1 centre, 2 right.
void DrawCellText(TCanvas& canvas, const TRect& rect, int alignment, const TFont& font, const QString& text);

// Passes the left button's press, moves and release on a hosted control (or its viewport) on to
// its object as well, so that the object can be selected and dragged in the designer; the control
// handles them as usual.
class TMouseForwarder : public QObject {
    Q_OBJECT
public:
    TMouseForwarder(QWidget* control, TDynPanel* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> control_;
    TDynPanel* object_;
    bool pressed_ = false;
};
