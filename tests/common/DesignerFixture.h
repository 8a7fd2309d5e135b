#pragma once
// A real designer as the program starts it: the host panel in a window of 1200 x 900 creates it,
// on a screen of 1280 x 1024 at 96 pixels per inch, without a printer, with the program's
// directory (and so the configuration file) in a temporary directory.
#include "data/CloneTable.h"
#include "designer/Objectgenerator.h"
#include "designer/PanelMenu.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/Session.h"
#include "shell/OstrevoReportGenerator.h"
#include "shell/Variable.h"
#include "tests/common/DesignerDriver.h"
#include "tests/common/SqlSetup.h"
#include <QFile>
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
    }
    void TearDown() override
    {
        QWidget* popup = nullptr;
        while ((popup = QApplication::activePopupWidget()))
            popup->close();
        // The host frees its designer first, as the menu's Exit does.
        host.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session().CloseDatabases();
        TScreen::ClearOverride();
        TPrinter::Get().Reset();
    }

    // The host panel creates the designer; the window is shown and active. Sets d and form (the
    // new project's first form).
    TObjectgenerator* StartDesigner()
    {
        host = std::make_unique<TOstrevoReportGenerator>(nullptr, window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        d = TheDesigner;
        form = d && d->Project ? d->Project->Form(0) : nullptr;
        return d;
    }

    // StartDesigner with every file the designer writes in the temporary directory; then Attach.
    void StartDesignerInWork()
    {
        StartDesigner();
        host->setProperty("kivoWorkDir", work);
        WorkDir = work;
        Attach();
    }

    // An SQLite database made by the statements in the temporary directory, which the folder's
    // Kivo.aliases names as the only alias; the session works there.
    void MakeSqliteAlias(const QString& alias, const QString& fileName, const QStringList& statements)
    {
        RunSql(dir.filePath(fileName), statements);
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[%1]\nDriver=SQLITE\nPath=%2\n").arg(alias, fileName).toUtf8());
        ini.close();
        Session().SetWorkDir(dir.path());
    }

    // The project's own query on the alias, as the SQL panel makes one: open and among the
    // project's data sources; nil when it does not open.
    TCloneDataSource* AddOwnQuery(const QString& name, const QString& alias, const QStringList& sql)
    {
        TCloneDataSource* s = TCloneDataSource::CreateOwnQuery(d->Project);
        s->Name = name;
        s->DatabaseName = alias;
        s->Query->SetDatabaseName(alias);
        s->Query->SetSQL(sql);
        s->QuerySql.Assign(sql);
        const bool opened = s->SetSql(sql) && s->ReopenQuery();
        EXPECT_TRUE(opened) << s->Query->LastError().toStdString();
        d->Project->DataSources.Add(s);
        return opened ? s : nullptr;
    }

    // Takes the designer the host made (again after a new start): d, menu and form.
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
        DesignerDriver::PickEntry(caption, item, sub);
    }

    static void Drag(QWidget* w, QPoint from, QPoint to, int moves = 2) { DesignerDriver::Drag(w, from, to, moves); }
    // Types a value into a property row and commits it with Enter.
    void Type(const char* rowName, const QString& text) { DesignerDriver::TypeRow(d, rowName, text); }

    QTemporaryDir dir;
    QString work; // the temporary directory with a closing '/'
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TOstrevoReportGenerator> host;
    TObjectgenerator* d = nullptr;
    TPanelMenu* menu = nullptr;
    TDynDBForm* form = nullptr;
};
