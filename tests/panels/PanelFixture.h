#pragma once
// The data panels on the small test database: a project whose data sources are the host table
// PEOPLE and whatever a test keeps, and the panel's window.
#include "objects/DYNProject.h"
#include "tests/common/DataFixture.h"
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTest>

class PanelTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        if (HasFatalFailure())
            return;
        project = std::make_unique<TDYNProject>(nullptr, window.get());
        people = TCloneDataSource::WrapTable(project.get(), HostTableSource(QStringLiteral("PEOPLE")));
        ASSERT_NE(people, nullptr);
        people->Name = QStringLiteral("PEOPLE");
        project->DataSources.Add(people);
        panelWindow = std::make_unique<QDialog>(window.get());
        panelWindow->resize(744, 530);
    }
    void TearDown() override
    {
        panelWindow.reset();
        project.reset();
        DataTest::TearDown();
    }

    // What a user does: picks an item of a drop-down list by its text.
    static void Choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // Types a text into an editor, replacing what it held.
    static void TypeInto(QPlainTextEdit* editor, const QString& text)
    {
        editor->clear();
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    static QStringList DialogTexts() { return ScriptedDialogs()->Texts(); }

    std::unique_ptr<TDYNProject> project;
    TCloneDataSource* people = nullptr;
    std::unique_ptr<QDialog> panelWindow;
};

// Failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
