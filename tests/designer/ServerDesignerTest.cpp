// The designer on the tables of a PostgreSQL server (the alias file's HostAlias names it): a data
// field placed and bound through the menu and the rows follows the records, also while the server
// is away; a project whose query needs the server opens with one message while the server is
// away, and with the query's records once it is back.
#include "data/CloneTable.h"
#include "data/HostData.h"
#include "designer/ObComboBox.h"
#include "designer/PanelMenu.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "report/DynDBSum.h"
#include "shell/Texts.h"
#include "tests/common/DesignerFixture.h"
#include "tests/common/TestEngines.h"
#include <QFile>

namespace {

class ServerDesigner : public DesignerFixture {
protected:
    void SetUp() override
    {
        const QString unavailable = TPrivateServer::Unavailable();
        if (!unavailable.isEmpty())
            GTEST_SKIP() << unavailable.toStdString();
        DesignerFixture::SetUp();
        QString error;
        ASSERT_TRUE(server.Start(error)) << error.toStdString();
        ASSERT_TRUE(own.CreatePostgres(error, server.Settings())) << error.toStdString();
        own.Run({QStringLiteral("CREATE TABLE Stock (Id INTEGER PRIMARY KEY, Item VARCHAR(20), Count INTEGER)"),
                 QStringLiteral("INSERT INTO Stock VALUES (1, 'bolts', 40), (2, 'nuts', 10), (3, 'screws', 30), (4, 'nails', 20)")});
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("HostAlias=STORE\n" + own.AliasEntry(QStringLiteral("STORE")));
        ini.close();
        // As the program starts: the host offers the tables of the alias HostAlias names.
        Session().SetWorkDir(dir.path());
        OpenHostAlias(Session().HostAlias());
        StartDesignerInWork();
        FormatSettings() = TFormatSettings::English();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        DesignerFixture::TearDown();
        HostData().Close();
        Session().CloseDatabases();
        own.Drop();
    }

    // Opens a drop-down row and chooses the item with the text.
    void ChooseText(const char* row, const QString& text)
    {
        DesignerDriver::ClickRow(d, row);
        ASSERT_NE(d->OpenDropDown, nullptr) << row;
        const int index = d->OpenDropDown->findText(text);
        ASSERT_GE(index, 0) << text.toStdString() << " is not offered by " << row;
        DesignerDriver::ChooseItem(d, index);
    }

    void File(QAction* item, const QString& fileName)
    {
        ScriptedDialogs()->QueueText(fileName);
        Pick(menu->FileCaption, item);
    }

    TPrivateServer server;
    TTestDatabase own;
};

TEST_F(ServerDesigner, FieldsFollowTheRecordsAndAQueryWaitsForTheServer)
{
    // A data field placed with the mouse and bound through its rows.
    QTest::mouseClick(menu->AddCaption, Qt::LeftButton);
    QAction* item = menu->KindItems.at(pkDatafield);
    QTest::mouseClick(menu->AddPopup, Qt::LeftButton, {}, menu->AddPopup->actionGeometry(item).center());
    Drag(form, {100, 100}, {300, 140});
    auto* field = dynamic_cast<TDynDBSum*>(form->Children->Last());
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton, {}, {5, 5});
    ASSERT_EQ(SelectedObject, field);
    ChooseText("CDataSource", QStringLiteral("stock"));
    ChooseText("CDataField", QStringLiteral("item"));
    ASSERT_NE(field->DataSource, nullptr);
    EXPECT_EQ(field->Text().trimmed(), QStringLiteral("bolts"));

    // A query of the project's own, as the SQL panel makes one.
    TCloneDataSource* counts = TCloneDataSource::CreateOwnQuery(d->Project);
    d->Project->DataSources.Add(counts);
    counts->Name = QStringLiteral("Counts");
    counts->Query->SetDatabaseName(QStringLiteral("STORE"));
    counts->Query->SetSQL({QStringLiteral("SELECT Item, Count FROM Stock ORDER BY Count DESC")});
    ASSERT_TRUE(counts->SetSql(counts->Query->SQL()));
    ASSERT_TRUE(counts->ReopenQuery()) << counts->Query->LastError().toStdString();
    const QString file = work + QStringLiteral("Store.KvR");
    File(menu->SaveItem, file);
    ASSERT_TRUE(QFile::exists(file));

    // The server goes away in the middle of a walk: the field goes on over the records held.
    ScriptedDialogs()->Reset();
    TCloneDataSource* stock = field->DataSource;
    stock->MoveNext();
    EXPECT_EQ(field->Text().trimmed(), QStringLiteral("nuts"));
    ASSERT_TRUE(server.Stop());
    stock->MoveNext();
    EXPECT_EQ(field->Text().trimmed(), QStringLiteral("screws"));
    stock->MoveNext();
    EXPECT_EQ(field->Text().trimmed(), QStringLiteral("nails"));
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty()) << ScriptedDialogs()->Texts().join(u'\n').toStdString();

    // Opening the project needs the server for its query: one message that says why.
    ScriptedDialogs()->Reset();
    File(menu->OpenItem, file);
    ASSERT_EQ(d->Project->Title, file);
    std::vector<QString> messages;
    for (const TScriptedDialogs::Shown& s : ScriptedDialogs()->ShownDialogs())
        if (s.kind == TScriptedDialogs::Kind::Message)
            messages.push_back(s.text);
    ASSERT_EQ(messages.size(), 1u) << ScriptedDialogs()->Texts().join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(Texts(541).arg(QStringLiteral("Counts"), QString()))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("STORE"))) << messages[0].toStdString();

    // The server is back: opening again connects again.
    ASSERT_TRUE(server.StartAgain());
    ScriptedDialogs()->Reset();
    File(menu->OpenItem, file);
    for (const TScriptedDialogs::Shown& s : ScriptedDialogs()->ShownDialogs())
        EXPECT_NE(s.kind, TScriptedDialogs::Kind::Message) << s.text.toStdString();
    TCloneDataSource* reopened = nullptr;
    for (TComponent* c : d->Project->DataSources.All())
        if (auto* w = dynamic_cast<TCloneDataSource*>(c); w && w->Name == QStringLiteral("Counts"))
            reopened = w;
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(reopened->Query->Active()) << reopened->Query->LastError().toStdString();
    EXPECT_EQ(reopened->CountRecords(), 4);
    EXPECT_EQ(reopened->DataSet->FindField(QStringLiteral("Item"))->AsString(), QStringLiteral("bolts"));
}

} // namespace
