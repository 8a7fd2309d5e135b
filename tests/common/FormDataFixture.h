#pragma once
// A project with one database form over the test database of DataTest, the form current.
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ProjectContext.h"
#include "tests/common/DataFixture.h"
#include <memory>

class FormDataTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        ProjectContext() = TProjectContext{};
        project = std::make_unique<TDYNProject>(nullptr, window.get());
        form = project->NewForm();
        CurrentForm = form;
        CurrentParent = form;
        form->UpdateLayout();
    }
    void TearDown() override
    {
        PrintAllPages = false;
        CurrentParent = nullptr;
        CurrentForm = nullptr;
        project.reset();
        DataTest::TearDown();
    }

    std::unique_ptr<TDYNProject> project;
    TDynDBForm* form = nullptr;
};
