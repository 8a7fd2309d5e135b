/*
 * Drives the batch entry point RunBatch end to end through its "demo" and "info" commands, with
 * its output and error text captured into strings. The demo run writes sample project files and
 * prints one path per line. Each path is then passed to "info", whose output is parsed as JSON and
 * checked for forms, objects and nested panels. A second test passes a file with junk contents, a
 * missing file and an unknown command, and checks the exit status and the single error line.
 */
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "shell/Batch.h"
#include "shell/Variable.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <algorithm>

namespace {
struct BatchRun {
    int status = 0;
    QString out, err;
};

// Flushing before returning moves whatever the QTextStreams still buffer into r.out and r.err;
// without it the captured text could be cut short.
BatchRun RunTool(const QStringList& args)
{
    BatchRun r;
    QTextStream out(&r.out), err(&r.err);
    r.status = RunBatch(args, out, err);
    out.flush();
    err.flush();
    return r;
}
} // namespace

TEST(Batch, DemoWritesSamplesThatInfoOutlines)
{
    QTemporaryDir dir;
    InitVariables(dir.path());
    // Screen and printer state is global, so it is fixed before the demo runs so that the samples
    // it writes do not depend on the machine running the test.
    TScreen::Override(96, 1280, 1024);
    TPrinter::Get().Reset();
    const BatchRun demo = RunTool({"demo", dir.path()});
    ASSERT_EQ(demo.status, 0) << demo.err.toStdString();
    // SkipEmptyParts drops the empty piece after the trailing newline, so written holds only file
    // paths.
    const QStringList written = demo.out.split('\n', Qt::SkipEmptyParts);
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
    for (const QJsonValue& v : first["objects"].toArray()) {
        const QJsonObject obj = v.toObject();
        // Each top-level object on the first form must report exactly four bounds values.
        ASSERT_EQ(obj["bounds"].toArray().size(), 4);
        // nested becomes true only when a child of a top-level object has children of its own,
        // meaning two levels of nesting below the form.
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
    const auto grid = std::find_if(gridPage.begin(), gridPage.end(),
                                   [](const QJsonValue& v) { return v.toObject()["kind"].toInt() == 8; });
    ASSERT_NE(grid, gridPage.end());
    EXPECT_EQ(grid->toObject()["children"].toArray().size(), 20);
    // Every sample reads back.
    for (const QString& f : written)
        EXPECT_EQ(RunTool({"info", f}).status, 0) << f.toStdString();
    TScreen::ClearOverride();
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
    // A file with junk contents and a path that does not exist must fail in the same way: status
    // 1, nothing on output, and one error line that names the file.
    for (const QString& file : {garbage, dir.filePath("missing.KvR")}) {
        // Resetting before each run keeps scripted dialog state from the previous iteration out of
        // this run.
        ScriptedDialogs()->Reset();
        const BatchRun r = RunTool({"info", file});
        EXPECT_EQ(r.status, 1) << file.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(file)) << r.err.toStdString();
        ScriptedDialogs()->Reset(); // what the reader showed went to the error line
    }
    // An unknown command gives status 2, which keeps it apart from the status 1 used for an
    // unreadable file.
    EXPECT_EQ(RunTool({"frobnicate"}).status, 2);
}
