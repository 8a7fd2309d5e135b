// The libFuzzer entry points of every fuzz target, over the target's FuzzReader().
//
// "fuzz-NAME --make-seeds SAMPLES OUT" writes the target's start inputs into OUT and ends; any
// other command line is libFuzzer's.
#include "fuzz/FuzzSupport.h"
#include "platform/Dialogs.h"
#include "platform/Font.h"
#include "platform/db/Session.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Shows nothing and keeps nothing: questions are answered No, every other dialog is cancelled.
class TQuietDialogs : public TDialogs {
public:
    int MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons buttons) override
    {
        // Answers No whenever the buttons include No, otherwise Cancel when offered, otherwise Ok;
        // for example Yes|No gives mrNo and OK alone gives mrOk.
        return (buttons & mbNo) ? mrNo : (buttons & mbCancel) ? mrCancel : mrOk;
    }
    void ShowMessage(const QString&) override {}
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFile(TFileDialogRequest&) override { return false; }
    bool SaveFile(TFileDialogRequest&) override { return false; }
    bool ChooseFont(QFont&, TColor&) override { return false; }
    bool ChooseColor(TColor&) override { return false; }
    bool PrintSetup(QPrinter&) override { return false; }
    int ExecModal(QDialog&) override { return mrCancel; }
    bool OpenUrl(const QUrl&) override { return false; }
};

// Made in LLVMFuzzerInitialize and dereferenced by ScratchDir(), so ScratchDir() must not be
// called before initialisation has run.
std::unique_ptr<QTemporaryDir> scratch;
// Filled once from the target's FuzzReader() at start; its Read runs for each input.
TFuzzReader reader;
} // namespace

QString ScratchDir()
{
    return scratch->path() + QLatin1Char('/');
}

std::function<void(const QByteArray&)> ReadFile(const QString& extension,
                                                std::function<void(const QString& path)> read)
{
    return [extension, read](const QByteArray& input) {
        // Every input goes to the same file name, and Truncate overwrites the previous input's
        // bytes.
        const QString path = ScratchDir() + QStringLiteral("input") + extension;
        QFile file(path);
        // A failed or short write ends the process, rather than handing the reader a partial file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::abort();
        }
        file.close();
        read(path);
    };
}

bool WriteSeed(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(dir).filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList SampleProjects(const QString& samples)
{
    QStringList files;
    for (const QString& name : QDir(samples).entryList({QStringLiteral("*.KvR")}, QDir::Files, QDir::Name))
        files << QDir(samples).filePath(name);
    return files;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The offscreen platform lets QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // When the variable is missing, it is pointed at a temporary directory that only the owner can
    // read, write and enter.
    if (qgetenv("XDG_RUNTIME_DIR").isEmpty()) {
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/kivotek-fuzz-runtime";
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    // Static because QApplication keeps argc and argv for its whole life; only the program name is
    // passed, so libFuzzer's own flags never reach Qt.
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    new QApplication(appArgc, appArgv); // lives as long as the process
    InstallFontMapping();
    scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid()) {
        std::fprintf(stderr, "no scratch directory\n");
        std::exit(1);
    }
    InitVariables(scratch->path());
    FillTextDefaults();
    DesignerVersion = {QStringLiteral("beta"), 0.1, DateToDateTime(QDate(2002, 9, 20))};
    // One quiet instance serves the printer metrics; a second one is installed for the rest of the
    // run.
    TakePrinterMetricsWith(*std::make_unique<TQuietDialogs>());
    TDialogs::Install(std::make_unique<TQuietDialogs>());
    // The session's settings files are read and written in the scratch directory.
    Session().SetWorkDir(scratch->path());
    reader = FuzzReader();

    // Seed mode needs exactly the program, the flag, SAMPLES and OUT; any other count falls
    // through to libFuzzer.
    if (*argc == 4 && QByteArray((*argv)[1]) == "--make-seeds") {
        const QString samples = QString::fromLocal8Bit((*argv)[2]);
        const QString out = QString::fromLocal8Bit((*argv)[3]);
        QDir().mkpath(out);
        if (reader.Seeds)
            reader.Seeds(samples, out);
        // Destroying the QTemporaryDir deletes the scratch directory and everything written into
        // it.
        scratch.reset();
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Wraps the fuzzer's bytes in a QByteArray, with the size cast to Qt's size type.
    reader.Read(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
