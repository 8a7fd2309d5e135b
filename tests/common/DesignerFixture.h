#pragma once
// A real designer in its host window, writing its files into a temporary directory, with the
// scripted dialogs; and picking menu entries with the mouse as the user does.
#include "designer/Objectgenerator.h"
#include "designer/PanelMenu.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "shell/OstrevoReportGenerator.h"
#include "shell/Variable.h"
#include "tests/common/DesignerDriver.h"
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class DesignerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        work = dir.path() + '/';
        InitVariables(dir.path());
        FillTextDefaults();
        TScreen::Override(96, 1280, 1024);
        TPrinter::Get().Reset();
        InstallDesignerFactory();
        window = std::make_unique<QWidget>();
        window->resize(1200, 900);
        host = std::make_unique<TOstrevoReportGenerator>(nullptr, window.get());
        // Every file the designer writes goes to the temporary directory.
        host->setProperty("kivoWorkDir", work);
        WorkDir = work;
        window->show();
        QApplication::setActiveWindow(window.get());
        Attach();
    }
    void TearDown() override
    {
        QWidget* popup = nullptr;
        while ((popup = QApplication::activePopupWidget()))
            popup->close();
        host.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TScreen::ClearOverride();
    }

    // Takes the designer the host made (again after a new start).
    void Attach()
    {
        d = TheDesigner;
        ASSERT_NE(d, nullptr);
        d->BackupFileName = work + QStringLiteral("tmpBackUp.~~KVR");
        ASSERT_NE(d->Menu, nullptr);
        ASSERT_NE(d->ToolBar, nullptr);
        menu = d->Menu;
        form = d->Project ? d->Project->Form(0) : nullptr;
        ASSERT_NE(form, nullptr);
    }

    // Opens a caption's popup with the mouse and clicks the entry (inside a submenu when given).
    void Pick(TMenuCaption* caption, QAction* item, QMenu* sub = nullptr)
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

    static void Drag(QWidget* w, QPoint from, QPoint to) { DesignerDriver::Drag(w, from, to); }
    // Types a value into a property row and commits it with Enter.
    void Type(const char* rowName, const QString& text) { DesignerDriver::TypeRow(d, rowName, text); }

    QTemporaryDir dir;
    QString work;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TOstrevoReportGenerator> host;
    TObjectgenerator* d = nullptr;
    TPanelMenu* menu = nullptr;
    TDynDBForm* form = nullptr;
};
