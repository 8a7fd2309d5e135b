// The text editor on a rich-text object, run as the designer runs it (a modal window through the
// dialogs): closing keeps the edits, the file commands with their questions, files from word
// processors and dropped files, the font size box and the ruler's indent markers.
#include "objects/DynRichEdit.h"
#include "objects/DynTextEditor.h"
#include "objects/DynTextEditorMenu.h"
#include "objects/ObjectList.h"
#include "platform/MemoryStream.h"
#include "platform/Rtf.h"
#include "platform/Screen.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TextEditor : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InitVariables(dir.path());
        FillTextDefaults();
        TScreen::Override(96, 1280, 1024);
        top = std::make_unique<QWidget>();
        top->resize(900, 700);
        DrawRect = TDrawRect{0, 0, 0, 0, 0, 0, 800, 600};
        container = TDynMultiPanel::CreateMultiPanel(nullptr, top.get());
        container->show();
        top->show();
        CurrentParent = container;
        DrawRect = TDrawRect{0, 0, 0, 0, 20, 20, 420, 220};
        object = new TDynRichEdit(nullptr, container);
        container->Children->Add(object);
        object->UpdateLayout();
        object->show();
    }
    void TearDown() override
    {
        CurrentParent = nullptr;
        delete container;
        top.reset();
        TScreen::ClearOverride();
    }

    // One editing session, driven while its window is open as a user would.
    TTextEditSession Edit(const std::function<void(TTextEditor&)>& drive)
    {
        ScriptedDialogs()->QueueModal([&](QDialog& window) {
            window.show();
            QApplication::setActiveWindow(&window);
            auto* editor = window.findChild<TTextEditor*>();
            EXPECT_NE(editor, nullptr);
            if (editor) {
                EXPECT_EQ(editor->EditedObject, object);
                EXPECT_TRUE(editor->Editor && editor->Editor->isVisible());
                drive(*editor);
            }
            return window.result();
        });
        return TTextEditor::Edit(object, top.get());
    }

    static void Click(TTextEditor& e, QAction* button) { QTest::mouseClick(e.ToolButton(button), Qt::LeftButton); }
    // Opens a caption's popup with the mouse and clicks the entry.
    static void Pick(TMenuCaption* caption, QAction* item)
    {
        QTest::mouseClick(caption, Qt::LeftButton);
        ASSERT_TRUE(caption->Popup->isVisible());
        QTest::mouseClick(caption->Popup, Qt::LeftButton, {}, caption->Popup->actionGeometry(item).center());
        QCoreApplication::processEvents();
    }
    static void Type(TTextEditor& e, const QString& text) { QTest::keyClicks(e.Editor, text); }
    // A Ctrl key in the text; a closed popup leaves no active window on the offscreen platform.
    static void CtrlKey(TTextEditor& e, Qt::Key key)
    {
        QApplication::setActiveWindow(e.window());
        QTest::keyClick(e.Editor, key, Qt::ControlModifier);
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString Text() const { return object->RichText ? object->RichText->toPlainText() : QString(); }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> top;
    TDynMultiPanel* container = nullptr;
    TDynRichEdit* object = nullptr;
};

} // namespace

TEST_F(TextEditor, EveryWayOfClosingKeepsTheEditsInTheObject)
{
    // An object without text that is opened and closed untouched keeps its record as it was.
    TMemoryStream before, after;
    container->Children->SaveToStream(before);
    EXPECT_FALSE(Edit([](TTextEditor& e) { QTest::mouseClick(e.CloseButton, Qt::LeftButton); }).Changed());
    EXPECT_EQ(object->RichText, nullptr);
    container->Children->SaveToStream(after);
    EXPECT_EQ(after.Data(), before.Data());

    const struct {
        const char* typed;
        std::function<void(TTextEditor&)> close;
    } closers[] = {
        {"applied ", [](TTextEditor& e) { QTest::mouseClick(e.ApplyButton, Qt::LeftButton); }},
        {"closed ", [](TTextEditor& e) { QTest::mouseClick(e.CloseButton, Qt::LeftButton); }},
        {"exited", [](TTextEditor& e) { Pick(e.MainMenu->FileCaption, e.MainMenu->ExitItem); }},
    };
    QString expected;
    for (const auto& c : closers) {
        SCOPED_TRACE(c.typed);
        const TTextEditSession session = Edit([&](TTextEditor& e) {
            e.Editor->moveCursor(QTextCursor::End);
            Type(e, QString::fromLatin1(c.typed));
            EXPECT_EQ(e.StatusPanels[1]->text(), Texts(161));
            c.close(e);
        });
        expected += QString::fromLatin1(c.typed);
        EXPECT_TRUE(session.Changed());
        EXPECT_EQ(session.TextAfter, object->RichText->SaveRtf());
        ASSERT_NE(object->RichText, nullptr);
        EXPECT_EQ(object->RichText->parentWidget(), object);
        EXPECT_FALSE(object->RichText->isVisible());
        EXPECT_EQ(Text(), expected);
        EXPECT_EQ(object->LineCount, 0) << "the text is laid out again";
    }
    // Clear empties the text as one step that Undo takes back.
    Edit([](TTextEditor& e) {
        QTest::mouseClick(e.ClearButton, Qt::LeftButton);
        EXPECT_TRUE(e.Editor->document()->isEmpty());
        Click(e, e.UndoButton);
        QTest::mouseClick(e.ApplyButton, Qt::LeftButton);
    });
    EXPECT_EQ(Text(), expected);
}

TEST_F(TextEditor, SaveWritesTheFileLastOpenedOrSaved)
{
    const QString a = Path("a.rtf"), b = Path("b.rtf"), plain = Path("note.txt");
    WriteAll(b, "{\\rtf1\\ansi B text\\par}");
    WriteAll(plain, QString::fromUtf8("Zeile eins\r\nZeile zwei mit €").toUtf8());
    Edit([&](TTextEditor& e) {
        EXPECT_EQ(e.window()->windowTitle(), Texts(501));
        Type(e, QStringLiteral("first"));
        // An untitled text is saved under a name that is asked for.
        ScriptedDialogs()->QueueText(a);
        Click(e, e.SaveButton);
        ASSERT_TRUE(QFileInfo::exists(a));
        EXPECT_EQ(e.FileName, a);
        EXPECT_EQ(e.window()->windowTitle(), "a.rtf - " + QCoreApplication::applicationName());
        EXPECT_TRUE(e.StatusPanels[1]->text().isEmpty());
        const QByteArray savedA = ReadAll(a);

        // Opening B makes B the file that Save writes, never A.
        ScriptedDialogs()->QueueText(b);
        Click(e, e.OpenButton);
        EXPECT_EQ(e.Editor->toPlainText(), QStringLiteral("B text"));
        EXPECT_EQ(e.FileName, b);
        EXPECT_EQ(e.window()->windowTitle(), "b.rtf - " + QCoreApplication::applicationName());
        e.Editor->moveCursor(QTextCursor::End);
        Type(e, QStringLiteral(" changed"));
        CtrlKey(e, Qt::Key_S);
        EXPECT_EQ(ReadAll(a), savedA);
        QTextDocument written;
        ASSERT_TRUE(RtfToDocument(ReadAll(b), written));
        EXPECT_EQ(written.toPlainText(), QStringLiteral("B text changed"));

        // A modified text asks before another file replaces it: Cancel, and Yes when the save
        // then fails, keep the text; No gives it up.
        Type(e, QStringLiteral("!"));
        ScriptedDialogs()->QueueResult(mrCancel);
        Click(e, e.OpenButton);
        EXPECT_EQ(ScriptedDialogs()->LastText(), Texts(503).arg(b));
        ASSERT_TRUE(QFile::remove(b) && QDir().mkdir(b));
        ScriptedDialogs()->QueueResult(mrYes);
        Click(e, e.OpenButton);
        EXPECT_EQ(ScriptedDialogs()->LastText(), Texts(513).arg(b));
        EXPECT_EQ(e.Editor->toPlainText(), QStringLiteral("B text changed!"));
        QDir().rmdir(b);
        ScriptedDialogs()->QueueResult(mrNo);
        ScriptedDialogs()->QueueText(plain);
        Pick(e.MainMenu->FileCaption, e.MainMenu->OpenItem);
        EXPECT_EQ(e.Editor->toPlainText(), QString::fromUtf8("Zeile eins\nZeile zwei mit €"));

        // Unreadable files are reported and change nothing.
        WriteAll(Path("picture.rtf"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
        for (const QString& bad : {Path("missing.rtf"), Path("picture.rtf"), dir.path()}) {
            ScriptedDialogs()->QueueText(bad);
            Click(e, e.OpenButton);
            EXPECT_EQ(ScriptedDialogs()->LastText(), Texts(512).arg(bad));
            EXPECT_EQ(e.FileName, plain);
            EXPECT_EQ(e.Editor->toPlainText(), QString::fromUtf8("Zeile eins\nZeile zwei mit €"));
        }

        // A .txt file is written as plain text; an existing file is overwritten only after Yes.
        Type(e, QStringLiteral("+"));
        CtrlKey(e, Qt::Key_S);
        EXPECT_EQ(ReadAll(plain), QString::fromUtf8("+Zeile eins\r\nZeile zwei mit €").toUtf8());
        ScriptedDialogs()->QueueText(a);
        ScriptedDialogs()->QueueResult(mrNo);
        Pick(e.MainMenu->FileCaption, e.MainMenu->SaveAsItem);
        EXPECT_EQ(ScriptedDialogs()->LastText(), Texts(502).arg(a));
        EXPECT_EQ(ReadAll(a), savedA);
        EXPECT_EQ(e.FileName, plain);
        QTest::mouseClick(e.ApplyButton, Qt::LeftButton);
    });
    EXPECT_EQ(Text(), QString::fromUtf8("+Zeile eins\nZeile zwei mit €"));
}

TEST_F(TextEditor, DroppedWordProcessorFileOpensWithItsFormatting)
{
    const QString fixture = QStringLiteral(KIVO_FIXTURES "/WordProcessor.rtf");
    Edit([&](TTextEditor& e) {
        // Plain dragged text is not a file: the editor leaves it to the text.
        QMimeData text;
        text.setText(QStringLiteral("words"));
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&e, &refused);
        EXPECT_FALSE(refused.isAccepted());

        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(fixture)});
        QWidget* target = e.Editor->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &file, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_EQ(e.FileName, fixture);
        QTest::mouseClick(e.ApplyButton, Qt::LeftButton);
    });
    ASSERT_NE(object->RichText, nullptr);
    const QTextDocument* doc = object->RichText->document();
    EXPECT_EQ(doc->blockCount(), 12);
    EXPECT_EQ(doc->firstBlock().text(), QString::fromUtf8("Angebot für Müller"));
    EXPECT_TRUE(QTextCursor(doc->firstBlock()).charFormat().font().bold());
    const QTextBlock item = doc->findBlockByNumber(2);
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.text(), QStringLiteral("Erster Punkt"));
    // No control word, picture data or field instruction reaches the text.
    for (const char* stray : {"\\", "{", "HYPERLINK", "89504e47", "Kopfzeile", "versteckt"})
        EXPECT_FALSE(doc->toPlainText().contains(QLatin1String(stray))) << stray;
}

TEST_F(TextEditor, FontSizeBoxTakesOnlyWholePointSizes)
{
    Edit([](TTextEditor& e) {
        Type(e, QStringLiteral("size"));
        e.Editor->selectAll();
        const auto sizeAt = [&] {
            QTextCursor c(e.Editor->document());
            c.setPosition(2);
            return c.charFormat().fontPointSize();
        };
        const auto enter = [&](const QString& typed) {
            e.SizeEdit->setFocus();
            QTest::keyClick(e.SizeEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e.SizeEdit, Qt::Key_Backspace);
            QTest::keyClicks(e.SizeEdit, typed);
            QTest::keyClick(e.SizeEdit, Qt::Key_Return);
        };
        enter(QStringLiteral("14"));
        EXPECT_EQ(sizeAt(), 14);
        for (const char* typed : {"", "abc", "0", "00", "-"}) {
            enter(QString::fromLatin1(typed));
            EXPECT_EQ(sizeAt(), 14) << typed;
        }
        QTest::keyClick(e.SizeEdit, Qt::Key_Up);
        EXPECT_EQ(sizeAt(), 15);
        // The box shows the size where the cursor is.
        e.Editor->setFocus();
        QTest::keyClick(e.Editor, Qt::Key_End);
        EXPECT_EQ(e.SizeEdit->value(), 15);
        QTest::mouseClick(e.ApplyButton, Qt::LeftButton);
    });
}

TEST_F(TextEditor, RulerMarkersSetIndentsAndAPressAloneChangesNothing)
{
    // Indents as word processors write them, in twips that are no whole pixels.
    object->EnsureRichText()->LoadRtf("{\\rtf1 \\li567\\ri283\\fi-283 one\\par \\pard\\li100\\fi50 two\\par}");
    Edit([](TTextEditor& e) {
        const auto format = [&] { return e.Editor->textCursor().blockFormat(); };
        for (int block : {0, 1}) {
            QTextCursor c(e.Editor->document()->findBlockByNumber(block));
            e.Editor->setTextCursor(c);
            const QTextBlockFormat before = format();
            // Pressed anywhere on the marker and released without a move.
            for (QWidget* m : {static_cast<QWidget*>(e.FirstIndentMarker), static_cast<QWidget*>(e.LeftIndentMarker),
                               static_cast<QWidget*>(e.RightIndentMarker)})
                for (int x : {0, 4, 8}) {
                    QTest::mousePress(m, Qt::LeftButton, {}, QPoint(x, 4));
                    QTest::mouseRelease(m, Qt::LeftButton, {}, QPoint(x, 4));
                }
            EXPECT_EQ(format().leftMargin(), before.leftMargin()) << block;
            EXPECT_EQ(format().textIndent(), before.textIndent()) << block;
            EXPECT_EQ(format().rightMargin(), before.rightMargin()) << block;
        }

        // The first-line marker moved to left 50 puts the first line 48 pixels (36 points) in;
        // the other lines stay where they were.
        e.Editor->setTextCursor(QTextCursor(e.Editor->document()->firstBlock()));
        const qreal left = format().leftMargin();
        const int first = e.FirstIndentMarker->x();
        QTest::mousePress(e.FirstIndentMarker, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseMove(e.FirstIndentMarker, QPoint(4 + 50 - first, 4));
        QTest::mouseRelease(e.FirstIndentMarker, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(e.FirstIndentMarker->x(), 50);
        EXPECT_DOUBLE_EQ(format().leftMargin() + format().textIndent(), 48);
        EXPECT_DOUBLE_EQ(format().leftMargin(), left);

        // The left marker sets where the other lines begin; the first line stays.
        const int leftMarker = e.LeftIndentMarker->x();
        QTest::mousePress(e.LeftIndentMarker, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseMove(e.LeftIndentMarker, QPoint(4 + 60 - leftMarker, 4));
        QTest::mouseRelease(e.LeftIndentMarker, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_DOUBLE_EQ(format().leftMargin(), 58);
        EXPECT_DOUBLE_EQ(format().leftMargin() + format().textIndent(), 48);

        // The right marker 20 pixels to the left: 20 pixels more right indent, from a whole pixel.
        const qreal right = qRound(format().rightMargin());
        QTest::mousePress(e.RightIndentMarker, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseMove(e.RightIndentMarker, QPoint(-16, 4));
        QTest::mouseRelease(e.RightIndentMarker, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_DOUBLE_EQ(format().rightMargin(), right + 20);

        // Dragged beyond the ruler's start, an indent stops at 0.
        QTest::mousePress(e.LeftIndentMarker, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseMove(e.LeftIndentMarker, QPoint(-200, 4));
        QTest::mouseRelease(e.LeftIndentMarker, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_DOUBLE_EQ(format().leftMargin(), 0);
        EXPECT_EQ(e.LeftIndentMarker->x(), TTextEditor::RulerOrigin - TTextEditor::MarkerWidth / 2);
        QTest::mouseClick(e.ApplyButton, Qt::LeftButton);
    });
    // The indents are the object's.
    EXPECT_DOUBLE_EQ(object->RichText->document()->firstBlock().blockFormat().leftMargin(), 0);
}
