/*
 * Exercises the command-line batch tool through RunBatch, whose output, error text and exit status
 * RunTool captures in strings. WriteSamples first fixes global state: variables rooted in the
 * temporary folder, a 96 dpi 1280 × 1024 screen override and a reset printer. It then runs the
 * demo command, whose output lists one written file per line, and the tests pass those files to
 * info, which prints a JSON outline. Info returns 0 on success, 1 for a file it cannot read and 2
 * for an unknown command. A failure must give exactly one error line naming the file and record no
 * dialog in ScriptedDialogs.
 */
#include "objects/DynDBForm.h"
#include "objects/DynRichEdit.h"
#include "objects/ObjectList.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "shell/Texts.h"
#include "programs/Batch.h"
#include "data/CloneTable.h"
#include "objects/DYNProject.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "shell/Variable.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>

namespace {
struct BatchRun {
    // The exit status returned by RunBatch, with everything written to the output and error
    // streams.
    int status = 0;
    QString out, err;
};

BatchRun RunTool(const QStringList& args)
{
    BatchRun r;
    // Both streams write into the result's strings. Flushing before the return makes sure any
    // buffered text has reached out and err.
    QTextStream out(&r.out), err(&r.err);
    r.status = RunBatch(args, out, err);
    out.flush();
    err.flush();
    return r;
}

// The sample projects, written into dir as `kivotek-batch demo` writes them.
QStringList WriteSamples(const QTemporaryDir& dir)
{
    InitVariables(dir.path());
    TScreen::Override(96, 1280, 1024);
    TPrinter::Get().Reset();
    const BatchRun demo = RunTool({"demo", dir.path()});
    EXPECT_EQ(demo.status, 0) << demo.err.toStdString();
    // Empty parts are skipped, so a trailing newline adds no empty path.
    return demo.out.split('\n', Qt::SkipEmptyParts);
}
} // namespace

TEST(Batch, DemoWritesSamplesThatInfoOutlines)
{
    QTemporaryDir dir;
    const QStringList written = WriteSamples(dir);
    ASSERT_GE(written.size(), 3);
    // The first sample: two forms, header and footer on the first, nested panels, a picture.
    const BatchRun info = RunTool({"info", written[0]});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(info.out.toUtf8()).object();
    EXPECT_EQ(o["type"].toString(), QStringLiteral("project"));
    EXPECT_DOUBLE_EQ(o["version"].toObject()["number"].toDouble(), 0.1);
    const QJsonArray forms = o["forms"].toArray();
    ASSERT_EQ(forms.size(), 2);
    const QJsonObject first = forms[0].toObject();
    EXPECT_EQ(first["kind"].toInt(), 100);
    EXPECT_TRUE(first["headerOn"].toBool());
    EXPECT_EQ(o["pictures"].toInt(), 1);
    bool nested = false;
    // nested becomes true once a child of a top-level object has children of its own. Every object
    // must list four bounds values.
    for (const QJsonValue& v : first["objects"].toArray()) {
        const QJsonObject obj = v.toObject();
        ASSERT_EQ(obj["bounds"].toArray().size(), 4);
        for (const QJsonValue& c : obj["children"].toArray())
            nested = nested || !c.toObject()["children"].toArray().isEmpty();
    }
    EXPECT_TRUE(nested) << "a panel inside a panel";
    // The second sample's second page holds a formatted grid of 4 columns and 5 rows.
    const BatchRun content = RunTool({"info", written[1]});
    ASSERT_EQ(content.status, 0) << content.err.toStdString();
    const QJsonArray contentForms = QJsonDocument::fromJson(content.out.toUtf8()).object()["forms"].toArray();
    ASSERT_EQ(contentForms.size(), 2);
    const QJsonArray gridPage = contentForms[1].toObject()["objects"].toArray();
    // The grid is found by its kind value; its 4 × 5 cells are its 20 children.
    const auto grid = std::find_if(gridPage.begin(), gridPage.end(),
                                   [](const QJsonValue& v) { return v.toObject()["kind"].toInt() == 8; });
    ASSERT_NE(grid, gridPage.end());
    EXPECT_EQ(grid->toObject()["children"].toArray().size(), 20);
    // Every sample reads back.
    for (const QString& f : written)
        EXPECT_EQ(RunTool({"info", f}).status, 0) << f.toStdString();
    // The sample with data lists the data sources its file holds, bound here or not.
    const BatchRun data = RunTool({"info", written[2]});
    ASSERT_EQ(data.status, 0) << data.err.toStdString();
    const QJsonArray sources = QJsonDocument::fromJson(data.out.toUtf8()).object()["dataSources"].toArray();
    QStringList names;
    for (const QJsonValue& v : sources)
        names << v.toObject()["name"].toString() + " " + v.toObject()["source"].toString();
    // Both bound and unbound sources are listed, in the order the file holds them, with "table" or
    // "own query" as their source.
    EXPECT_EQ(names, (QStringList{"Customers table", "OpenOrders own query", "Products table",
                                  "OrderLinesByCustomer own query"}));
    TScreen::ClearOverride();
}

TEST(Batch, ObjectFileShowsItsVersionAndAFolderIsNamedAsOne)
{
    QTemporaryDir dir;
    InitVariables(dir.path());
    FillTextDefaults();
    QWidget host;
    // A rich edit panel is saved alone as an object file. Info must read its version block, with
    // the number 0.1 as for the samples.
    TDynRichEdit panel(nullptr, &host);
    const QString file = dir.filePath("panel.KvO");
    ASSERT_TRUE(TObjectList::SaveObjectToFile(&panel, file));
    const BatchRun info = RunTool({"info", file});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    const QJsonObject version = QJsonDocument::fromJson(info.out.toUtf8()).object()["version"].toObject();
    EXPECT_EQ(version["date"].toString(), QStringLiteral("2002-09-20"));
    EXPECT_DOUBLE_EQ(version["number"].toDouble(), 0.1);

    // A folder is refused with status 1, and the error is text table entry 572 filled with the
    // path.
    const BatchRun folder = RunTool({"info", dir.path()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err.trimmed(), Texts(572).arg(dir.path()));
}

TEST(Batch, FilesItCannotReadGiveOneLineAndStatusOne)
{
    QTemporaryDir dir;
    InitVariables(dir.path());
    const QString garbage = dir.filePath("garbage.KvR");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a project at all");
    f.close();
    // Both a file with foreign content and a file that does not exist must fail the same way.
    for (const QString& file : {garbage, dir.filePath("missing.KvR")}) {
        ScriptedDialogs()->Reset();
        const BatchRun r = RunTool({"info", file});
        EXPECT_EQ(r.status, 1) << file.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // Exactly one error line, containing the file's path.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(file)) << r.err.toStdString();
        ScriptedDialogs()->Reset(); // what the reader showed went to the error line
    }
    // An unknown command gives status 2.
    EXPECT_EQ(RunTool({"frobnicate"}).status, 2);
}

TEST(Batch, DamagedFilesOfEveryKindGiveOneLineAndNoDialog)
{
    // Every sample project and an object file of each sample's first page, cut short at points
    // through the whole file and overwritten in places.
    QTemporaryDir dir;
    QStringList files = WriteSamples(dir);
    ASSERT_EQ(files.size(), 5);
    // The loop runs over a copy because files grows inside it. Each sample is loaded and its first
    // form saved beside it as .KvO, so files ends with five projects and five object files.
    for (const QString& sample : QStringList(files)) {
        QWidget host;
        host.resize(1024, 768);
        TDYNProject project(nullptr, &host);
        ASSERT_TRUE(project.LoadProject(sample));
        const QString object = sample + QStringLiteral(".KvO");
        ASSERT_TRUE(TObjectList::SaveObjectToFile(project.Form(0), object));
        files << object;
    }
    ScriptedDialogs()->Reset();
    for (const QString& file : files) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const qsizetype n = bytes.size();
        // The damaged copy keeps the original's suffix and is rewritten for every variant.
        const QString damaged = dir.filePath(QStringLiteral("damaged.") + QFileInfo(file).suffix());
        auto run = [&](const QByteArray& content) {
            QFile out(damaged);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(content);
            out.close();
            return RunTool({"info", damaged});
        };
        // The cuts go from empty to one byte short, and none is the whole file, so every variant
        // must be refused with status 1.
        for (const qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(8), qsizetype(20), n / 8, n / 4, n / 2,
                                    3 * n / 4, n - 100, n - 1}) {
            const BatchRun r = run(bytes.left(cut));
            const std::string what = file.toStdString() + " cut to " + std::to_string(cut);
            EXPECT_EQ(r.status, 1) << what;
            EXPECT_EQ(r.err.count('\n'), 1) << what << ": " << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(damaged)) << what << ": " << r.err.toStdString();
        }
        // Overwritten bytes may still read (a changed colour) or be refused, with one line.
        for (const qsizetype at : {n / 5, n / 3, n / 2, 4 * n / 5}) {
            QByteArray spoiled = bytes;
            // Eight bytes become 0xff at each of four offsets, and the file keeps its length.
            spoiled.replace(at, 8, QByteArray(8, '\xff'));
            const BatchRun r = run(spoiled);
            const std::string what = file.toStdString() + " spoiled at " + std::to_string(at);
            EXPECT_TRUE(r.status == 0 || (r.status == 1 && r.err.count('\n') == 1)) << what << ": " << r.err.toStdString();
        }
        // After all variants of a file, no dialog text has been recorded.
        EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty()) << file.toStdString();
    }
    TScreen::ClearOverride();
}

TEST(Batch, OversizedObjectIsRefusedAtOnce)
{
    // A sample whose first text panel (60, 80, 640 x 120) claims a height of 8,388,608 pixels.
    QTemporaryDir dir;
    const QString sample = WriteSamples(dir).value(0);
    QFile f(sample);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // i32 gives an integer's four bytes in the machine's byte order, the form the test searches
    // the file for.
    const auto i32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    const QByteArray bounds = i32(120) + i32(640) + i32(80) + i32(60); // height, width, top, left
    const qsizetype at = bytes.indexOf(bounds);
    ASSERT_GE(at, 0);
    // Only the first match changes, and only its first four bytes: the height becomes 8,388,608,
    // while width, top and left stay.
    bytes.replace(at, 4, i32(8388608));
    const QString huge = dir.filePath("Huge.KvR");
    QFile out(huge);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    ScriptedDialogs()->Reset();
    const BatchRun r = RunTool({"info", huge});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(huge)) << r.err.toStdString();
    // The reader's one message is that line, in the text table's words; no dialog is shown.
    EXPECT_EQ(r.err.trimmed(), Texts(569).arg(huge)) << r.err.toStdString();
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty());
    TScreen::ClearOverride();
}

TEST(Batch, InfoCreatesNoDatabaseWhereItIsRun)
{
    // The program's folder and the folder the tool is run from.
    QTemporaryDir program, here;
    InitVariables(program.path());
    FillTextDefaults();
    TScreen::Override(96, 1280, 1024);
    TPrinter::Get().Reset();
    const QString file = here.filePath("Query.KvR");
    {
        QWidget host;
        TDYNProject project(nullptr, &host);
        project.NewForm();
        TCloneDataSource* w = TCloneDataSource::CreateOwnQuery(&project);
        w->Name = QStringLiteral("Customers");
        // The own query names the database DEMO, which info must not open or create.
        w->Query->SetDatabaseName(QStringLiteral("DEMO"));
        w->Query->SetSQL({QStringLiteral("SELECT * FROM Customers")});
        project.DataSources.Add(w);
        ASSERT_TRUE(project.SaveProject(file));
    }
    // Where a session without a folder of its own would work.
    Session().SetWorkDir(here.path());
    const QString previousCurrent = QDir::currentPath();
    // The current folder is set to here for the run only and restored before any check.
    QDir::setCurrent(here.path());
    ScriptedDialogs()->Reset();
    const BatchRun r = RunTool({"info", file});
    QDir::setCurrent(previousCurrent);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Customers"));
    // No file matching *.sqlite* may appear in here, although the session's work folder and the
    // current folder both point to it.
    EXPECT_EQ(QDir(here.path()).entryList({"*.sqlite*"}, QDir::Files), QStringList());
    EXPECT_EQ(Session().WorkDir(), QDir(here.path()).absolutePath()); // given back afterwards
    // Databases of the shared session are closed and dialogs and the screen override reset, so
    // later tests start clean.
    Session().CloseDatabases();
    ScriptedDialogs()->Reset();
    TScreen::ClearOverride();
}
