#pragma once
// Driving the real designer as a user does: dragging with the mouse, clicking and typing into the
// property rows, choosing from the open drop-down.
#include "designer/ObComboBox.h"
#include "designer/ObPanel.h"
#include "designer/Objectgenerator.h"
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace DesignerDriver {

// A press, a move and a release of the left button on one widget.
// The mouse's places are fixed on the screen: a widget that moves meanwhile sees them move.
inline void Drag(QWidget* w, QPoint from, QPoint to)
{
    const QPoint start = w->mapToGlobal(from), end = w->mapToGlobal(to);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, w->mapFromGlobal((start + end) / 2));
    QTest::mouseMove(w, w->mapFromGlobal(end));
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(end));
}

// A left click on a cell of a shown row in its grid (column 1 the value, 0 the caption).
inline void ClickRow(TObjectgenerator* d, const char* rowName, int col = 1)
{
    TObPanel* r = d->RowByName(QString::fromLatin1(rowName));
    ASSERT_NE(r, nullptr) << rowName;
    ASSERT_GT(r->GridRow, 0) << rowName << " is not shown";
    TObStringGrid* g = d->PropertyGrids[size_t(r->Sheet)];
    ASSERT_EQ(g->Objects(r->GridRow), r) << rowName << " is not shown";
    d->PropertyPages->setCurrentIndex(r->Sheet);
    QTest::mouseClick(g, Qt::LeftButton, {}, g->CellRect(col, r->GridRow).center());
}

// Types a value into an edit row and commits it with Enter.
inline void TypeRow(TObjectgenerator* d, const char* rowName, const QString& text)
{
    ClickRow(d, rowName);
    ASSERT_TRUE(d->ValueEdit->isVisible()) << rowName;
    d->ValueEdit->clear();
    QTest::keyClicks(d->ValueEdit, text);
    QTest::keyClick(d->ValueEdit, Qt::Key_Return);
}

// Chooses an item of the open drop-down through its list.
inline void ChooseItem(TObjectgenerator* d, int index)
{
    TObComboBox* box = d->OpenDropDown;
    ASSERT_NE(box, nullptr);
    box->showPopup();
    QAbstractItemView* view = box->view();
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace DesignerDriver
