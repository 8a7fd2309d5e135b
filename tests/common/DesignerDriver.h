#pragma once
// What a user does to a real designer, for the tests that drive it: a menu entry, a click on a
// property row, a value typed into a row, a choice in a row's drop-down list, a drag with the
// mouse; and the object an action made.
#include "designer/ObComboBox.h"
#include "designer/ObPanel.h"
#include "designer/Objectgenerator.h"
#include "platform/MenuCaption.h"
#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace DesignerDriver {

// Opens a caption's popup with the mouse and clicks the entry (inside a submenu when given).
inline void PickEntry(TMenuCaption* caption, QAction* item, QMenu* sub = nullptr)
{
    ASSERT_TRUE(caption->isEnabled() && caption->isVisible()) << caption->text().toStdString();
    QTest::mouseClick(caption, Qt::LeftButton);
    QMenu* popup = caption->Popup;
    ASSERT_TRUE(popup->isVisible());
    if (sub) {
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(sub->menuAction()).center());
        QTRY_VERIFY(sub->isVisible());
        popup = sub;
    }
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
    QCoreApplication::processEvents();
}

// The object of class T in the container's list that was not there before, or nil.
template <class T>
T* NewChild(const TDynPanel* container, const std::vector<TComponent*>& before)
{
    for (TComponent* c : container->Children->All())
        if (std::find(before.begin(), before.end(), c) == before.end())
            if (auto* o = dynamic_cast<T*>(c))
                return o;
    return nullptr;
}

// A press, moves in even steps and a release of the left button on one widget. The mouse's
// places are fixed on the screen: a widget that moves meanwhile sees them move.
inline void Drag(QWidget* w, QPoint from, QPoint to, int moves = 2)
{
    const QPoint start = w->mapToGlobal(from), end = w->mapToGlobal(to);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= moves; ++i)
        QTest::mouseMove(w, w->mapFromGlobal(start + (end - start) * i / moves));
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
    if (testing::Test::HasFatalFailure())
        return;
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
