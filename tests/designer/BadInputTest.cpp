// Bad input met through the designer's menus and rows: each case gives one clear message and
// leaves the open project, and every file saved before, as they were. (A full disk is shown by
// SafeSave.FullDiskSaysSoOnceAndKeepsWhatWasSaved.)
#include "objects/DynRichEdit.h"
#include "objects/ObjectList.h"
#include "shell/Texts.h"
#include "platform/Dialogs.h"
#include "tests/common/DesignerFixture.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <unistd.h>

namespace {
// The texts of the message boxes shown (not the titles of file dialogs).
QStringList Messages()
{
    QStringList out;
    for (const TScriptedDialogs::Shown& s : ScriptedDialogs()->ShownDialogs())
        if (s.kind == TScriptedDialogs::Kind::Message || s.kind == TScriptedDialogs::Kind::Info)
            out << s.text;
    return out;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}
} // namespace

class BadInput : public DesignerFixture {
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        StartDesignerInWork();
        ASSERT_FALSE(HasFatalFailure());
        // A panel with an embedded picture: the project and object files hold every part.
        const std::vector<TComponent*> before = form->Children->All();
        Pick(menu->AddCaption, menu->KindItems.at(pkPanel));
        Drag(form, {300, 100}, {500, 250});
        panel = DesignerDriver::NewChild<TDynRichEdit>(form, before);
        ASSERT_NE(panel, nullptr);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        picture = work + QStringLiteral("dot.bmp");
        ASSERT_TRUE(image.save(picture, "BMP"));
        d->Project->EmbedPictures = true;
        QTest::mouseClick(panel, Qt::LeftButton, {}, {5, 5});
        DesignerDriver::ClickRow(d, "CPicture");
        ScriptedDialogs()->QueueText(picture);
        DesignerDriver::ChooseItem(d, 0);
        ASSERT_NE(panel->Picture, nullptr);
    }

    // The state the cases must leave as it was.
    void ExpectUnchanged(const std::string& what)
    {
        EXPECT_EQ(CurrentForm, form) << what;
        EXPECT_TRUE(form->Children->Contains(panel)) << what;
        EXPECT_EQ(form->Children->Count(), children) << what;
        EXPECT_NE(panel->Picture, nullptr) << what;
        EXPECT_EQ(panel->PictureFile, picture) << what;
        EXPECT_TRUE(Modified) << what;
    }

    TDynRichEdit* panel = nullptr;
    QString picture;
    int children = 0;
};

TEST_F(BadInput, DamagedFilesAndPicturesGiveOneMessageAndChangeNothing)
{
    const QString project = work + QStringLiteral("Good.KvR"), object = work + QStringLiteral("Panel.KvO");
    ASSERT_TRUE(d->Project->SaveProject(project));
    d->Project->Title = TitleUntitled;
    ASSERT_TRUE(TObjectList::SaveObjectToFile(panel, object));
    const QByteArray projectBytes = ReadAll(project), objectBytes = ReadAll(object);
    Modified = true;
    children = form->Children->Count();

    struct Case {
        std::string what;
        QString file;
        QByteArray content;
        QAction* item;      // the menu entry that reads it; nullptr: the panel's picture row
        int message;        // the text of the one message, %1 the file
    };
    const qsizetype p = projectBytes.size(), o = objectBytes.size();
    std::vector<Case> cases = {
        {"empty project", work + "Empty.KvR", QByteArray(), menu->OpenItem, 567},
        {"project without its last byte", work + "Cut1.KvR", projectBytes.left(p - 1), menu->OpenItem, 569},
        {"project cut in its picture", work + "Cut2.KvR", projectBytes.left(p / 2), menu->OpenItem, 569},
        {"project cut after its heading", work + "Cut3.KvR", projectBytes.left(60), menu->OpenItem, 569},
        {"object file cut in half", work + "Cut.KvO", objectBytes.left(o / 2), menu->LoadObjectItem, 569},
        {"object file without its last byte", work + "Cut1.KvO", objectBytes.left(o - 1), menu->LoadObjectItem, 569},
        {"text as a picture", work + "notes.bmp", "These are notes.\n", nullptr, 702},
        {"JPEG cut after its start", work + "cut.jpg", QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10), nullptr, 702},
    };
    for (const Case& c : cases) {
        Write(c.file, c.content);
        ScriptedDialogs()->Reset();
        ScriptedDialogs()->QueueText(c.file);
        if (c.item) {
            Pick(menu->FileCaption, c.item);
        } else {
            QTest::mouseClick(panel, Qt::LeftButton, {}, {5, 5});
            DesignerDriver::ClickRow(d, "CPicture");
            DesignerDriver::ChooseItem(d, 0);
        }
        EXPECT_EQ(Messages(), QStringList(Texts(c.message).arg(c.file))) << c.what;
        ExpectUnchanged(c.what);
    }
    // Nothing was written meanwhile.
    EXPECT_EQ(ReadAll(project), projectBytes);
    EXPECT_EQ(ReadAll(object), objectBytes);
}

TEST_F(BadInput, ReadOnlyFolderRefusesTheSaveWithOneMessageAndKeepsTheFile)
{
    // Root writes whatever the permission bits say; a read-only mount needs more rights than a
    // test has.
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root from writing";
    const QString folder = work + QStringLiteral("locked/"), file = folder + QStringLiteral("Kept.KvR");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(d->Project->SaveProject(file));
    const QByteArray before = ReadAll(file);
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ScriptedDialogs()->Reset();
    Modified = true;
    QApplication::setActiveWindow(window.get());
    d->ObjectCombo->setFocus();
    QTest::keyClick(d->ObjectCombo, Qt::Key_S, Qt::ControlModifier);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(Messages().size(), 1) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Messages()[0].startsWith(
        Texts(701).section(QLatin1Char('%'), 0, 0) + folder + QStringLiteral("Kept.~KvR")));
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_TRUE(Modified);
}
