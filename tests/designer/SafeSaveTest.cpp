// Saves broken off by a crash: a child process (this test program, running SaveChild.Run) opens a
// large project in the real designer and saves it, its autosave backup and the configuration; it
// stops itself at a chosen step of a file write and the test kills it with SIGKILL there. Whatever
// the step, every file is afterwards either the complete old one or the complete new one, and the
// protection copy and the autosave backup load. The same child under a file-size limit shows what
// a full disk does.
#include "designer/ConfigFile.h"
#include "designer/LabelSheetPanel.h"
#include "report/EtikettenTabelle.h"
#include "objects/DynRichEdit.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFile.h"
#include "platform/Dialogs.h"
#include "tests/common/DesignerFixture.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
const char* const ChildDirVar = "KIVO_SAVE_CHILD";
const char* const StopVar = "KIVO_SAVE_STOP";   // stop at this step of the file writes (0: never)
const char* const LimitVar = "KIVO_SAVE_LIMIT"; // largest file the child may write, in bytes
constexpr qint64 Piece = 256 * 1024;            // the writes' piece size: several steps per file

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

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct ChildResult {
    bool killed = false; // stopped at the step asked for and killed there
    int exitCode = -1;
    QString out;         // what it printed: a line per step, the messages it showed
};

// Runs this program as the saving child in dir with the given variables; a child that stops itself
// is killed with SIGKILL.
ChildResult RunChild(const QString& dir, const std::map<std::string, std::string>& vars)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(ChildDirVar) + '=' + dir.toStdString());
    for (const auto& [k, v] : vars)
        env.push_back(k + '=' + v);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toStdString();
    std::string filter = "--gtest_filter=SaveChild.Run";
    char* argv[] = {self.data(), filter.data(), nullptr};
    const std::string outFile = (dir + QStringLiteral("child.out")).toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ChildResult r;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return r;
    int status = 0;
    waitpid(pid, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    } else if (WIFEXITED(status)) {
        r.exitCode = WEXITSTATUS(status);
    }
    r.out = QString::fromUtf8(ReadAll(dir + QStringLiteral("child.out")));
    return r;
}

// The files a save touches, by their names in the work directory.
const QStringList SavedFiles = {QStringLiteral("Big.KvR"),         QStringLiteral("Big.~KvR"),
                                QStringLiteral("tmpBackUp.~~KVR"), QStringLiteral("Kivo.cnf"),
                                QStringLiteral("EtikettenTabelle.KVE"), QStringLiteral("EtikettenTabelle~KVE")};

bool ConfigReads(const QByteArray& bytes)
{
    TMemoryStream s(bytes);
    TConfigHead head;
    return ReadConfigHead(s, head);
}

bool LabelSettingsRead(const QByteArray& bytes)
{
    std::vector<TEtikettenTabelle::TRow> rows;
    QString reason;
    return TEtikettenTabelle::ParseSettings(bytes, rows, reason);
}

// The label sheet catalogue with a row named as given, saved into the work directory.
void SaveLabelSheets(TEtikettenTabelle& catalogue, const QString& name)
{
    catalogue.SetCell(TEtikettenTabelle::colName, 13, name);
    catalogue.Save();
}
} // namespace

// The child: started by the tests below with its work directory in KIVO_SAVE_CHILD, else skipped.
class SaveChild : public DesignerFixture {};

TEST_F(SaveChild, Run)
{
    const QString childDir = QString::fromLocal8Bit(qgetenv(ChildDirVar));
    if (childDir.isEmpty())
        GTEST_SKIP() << "the saving child of the SafeSave tests; runs only when they start it";
    InitVariables(childDir);
    StartDesigner();
    host->setProperty("kivoWorkDir", childDir);
    WorkDir = childDir;
    d = TheDesigner;
    d->BackupFileName = childDir + QStringLiteral("tmpBackUp.~~KVR");
    d->OpenProject(childDir + QStringLiteral("Big.KvR"));
    ASSERT_EQ(d->Project->Title, childDir + QStringLiteral("Big.KvR"));
    d->CreateObject(TObjectgenerator::NewFormEntry, nullptr); // the change the save writes
    const int shownBefore = Messages().size(); // the printer warning at start
    const int stopAt = qEnvironmentVariableIntValue(StopVar);
    int step = 0;
    SetSaveObserver(
        [&](const TSaveProgress& p) {
            std::printf("step %d %s %lld\n", ++step, qPrintable(QFileInfo(p.Target).fileName()), p.Written);
            std::fflush(stdout);
            if (step == stopAt)
                raise(SIGSTOP); // the test kills it here
        },
        Piece);
    if (const qint64 limit = qEnvironmentVariableIntValue(LimitVar)) {
        // A full disk: writes beyond the limit fail (EFBIG) instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_FSIZE, &lim);
        ScriptedDialogs()->QueueText(childDir + QStringLiteral("Other.KvR"));
        d->SaveProjectFile(true);
    }
    d->SaveProjectFile(false);
    d->SetAutosave(true); // kept on: the configuration changes too
    d->Autosave();
    d->WriteConfig();
    SaveLabelSheets(LabelCatalogue(*d), QStringLiteral("Saved by the child"));
    SetSaveObserver(nullptr);
    for (const QString& text : Messages().mid(shownBefore))
        std::printf("message %s\n", qPrintable(text));
    std::printf("done %d\n", step);
    std::fflush(stdout);
}

class SafeSave : public DesignerFixture {
protected:
    // A project of about 1 MB (an embedded picture of noise), saved twice so that it has its
    // protection copy, its autosave backup and the configuration; the designer is closed again.
    void MakeOldFiles()
    {
        StartDesignerInWork();
        QImage picture(640, 480, QImage::Format_RGB888);
        QRandomGenerator noise(27);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, noise.generate() & 0xffffff);
        const QString pictureFile = work + QStringLiteral("Noise.BMP");
        ASSERT_TRUE(picture.save(pictureFile, "BMP"));
        d->Project->EmbedPictures = true;
        DrawRect = TDrawRect{0, 0, 0, 0, 40, 40, 680, 520};
        auto* framed = new TDynRichEdit(form, form);
        form->Children->Add(framed);
        framed->TogglePicture(pictureFile);
        QFile::remove(pictureFile); // the project holds it
        const QString big = work + QStringLiteral("Big.KvR");
        ASSERT_TRUE(d->Project->SaveProject(big));
        d->Project->Title = big;
        d->CreateObject(TObjectgenerator::NewFormEntry, nullptr);
        ASSERT_TRUE(d->SaveProjectFile(false)); // the first file becomes the protection copy
        d->SetAutosave(true);
        d->Autosave();
        d->SetAutosave(false);
        // The label sheet settings, saved twice: the first file becomes their protection copy.
        SaveLabelSheets(LabelCatalogue(*d), QStringLiteral("First"));
        SaveLabelSheets(LabelCatalogue(*d), QStringLiteral("Second"));
        host.reset(); // writes the configuration
        for (const QString& name : SavedFiles) {
            old[name] = ReadAll(work + name);
            ASSERT_FALSE(old[name].isEmpty()) << name.toStdString();
        }
        ASSERT_GT(old[QStringLiteral("Big.KvR")].size(), 3 * Piece);
    }
    void RestoreOldFiles()
    {
        for (const QString& name : QDir(work).entryList(QDir::Files))
            if (name != QLatin1String("Kivo.aliases") && !name.endsWith(QLatin1String(".sqlite")))
                QFile::remove(work + name);
        for (const QString& name : SavedFiles)
            WriteAll(work + name, old[name]);
    }
    std::map<QString, QByteArray> old;
};

TEST_F(SafeSave, KilledAtAnyStepLeavesOldOrNewFilesAndReadableCopies)
{
    MakeOldFiles();
    // The whole save once: how many steps it takes and what it writes.
    const ChildResult whole = RunChild(work, {{StopVar, "0"}});
    ASSERT_EQ(whole.exitCode, 0) << whole.out.toStdString();
    const QRegularExpressionMatch done = QRegularExpression(QStringLiteral("done (\\d+)")).match(whole.out);
    ASSERT_TRUE(done.hasMatch()) << whole.out.toStdString();
    const int steps = done.captured(1).toInt();
    std::map<QString, QByteArray> fresh;
    for (const QString& name : SavedFiles) {
        fresh[name] = ReadAll(work + name);
        EXPECT_NE(fresh[name], old[name]) << name.toStdString() << " is written anew";
        EXPECT_TRUE(whole.out.contains(QStringLiteral(" %1 ").arg(name))) << name.toStdString();
    }
    EXPECT_EQ(fresh[QStringLiteral("Big.~KvR")], old[QStringLiteral("Big.KvR")]);
    ASSERT_GE(steps, 20); // each file in several pieces

    for (int stop = 1; stop <= steps; ++stop) {
        RestoreOldFiles();
        const ChildResult r = RunChild(work, {{StopVar, std::to_string(stop)}});
        ASSERT_TRUE(r.killed) << "step " << stop << ": " << r.out.toStdString();
        for (const QString& name : SavedFiles) {
            const QByteArray now = ReadAll(work + name);
            EXPECT_TRUE(now == old[name] || now == fresh[name])
                << "killed at step " << stop << ": " << name.toStdString() << " is neither the old nor the new file";
        }
        for (const QString& name : {QStringLiteral("Big.KvR"), QStringLiteral("Big.~KvR"), QStringLiteral("tmpBackUp.~~KVR")})
            EXPECT_TRUE(TDYNProject::CheckFile(work + name)) << "killed at step " << stop << ": " << name.toStdString();
        EXPECT_TRUE(ConfigReads(ReadAll(work + QStringLiteral("Kivo.cnf")))) << "killed at step " << stop;
        for (const QString& name : {QStringLiteral("EtikettenTabelle.KVE"), QStringLiteral("EtikettenTabelle~KVE")})
            EXPECT_TRUE(LabelSettingsRead(ReadAll(work + name))) << "killed at step " << stop << ": " << name.toStdString();
        if (HasFailure())
            break;
    }
}

TEST_F(SafeSave, FullDiskSaysSoOnceAndKeepsWhatWasSaved)
{
    MakeOldFiles();
    // Room for half the project: "Save as" a new file, then Save onto the old one.
    const ChildResult r =
        RunChild(work, {{LimitVar, std::to_string(old[QStringLiteral("Big.KvR")].size() / 2)}});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    const QStringList messages = r.out.split('\n').filter(QRegularExpression(QStringLiteral("^message ")));
    const QString other = work + QStringLiteral("Other.KvR");
    const QString big = work + QStringLiteral("Big.KvR"), copy = work + QStringLiteral("Big.~KvR");
    ASSERT_EQ(messages.size(), 2) << r.out.toStdString();
    const QString tooLarge = QString::fromLocal8Bit(strerror(EFBIG));
    EXPECT_EQ(messages[0], QStringLiteral("message ")
                               + Texts(700).arg(other, QStringLiteral("Cannot write file \"%1\": %2").arg(other, tooLarge)));
    EXPECT_EQ(messages[1], QStringLiteral("message ")
                               + Texts(701).arg(copy, big, QStringLiteral("Cannot write file \"%1\": %2").arg(copy, tooLarge)));
    EXPECT_FALSE(QFileInfo::exists(other));
    for (const QString& name : {QStringLiteral("Big.KvR"), QStringLiteral("Big.~KvR")})
        EXPECT_EQ(ReadAll(work + name), old[name]) << name.toStdString();
    // Nothing half written stays behind.
    EXPECT_EQ(QDir(work).entryList({QStringLiteral("*.KvR.*"), QStringLiteral("*.~KvR.*")}, QDir::Files), QStringList());
}
