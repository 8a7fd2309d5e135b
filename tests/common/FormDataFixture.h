#pragma once
// A project with one database form over the test database of DataTest (or of DataEngineTest, a
// case per engine), the form current.
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ProjectContext.h"
#include "tests/common/DataFixture.h"
#include <memory>

template <class Base>
class FormDataOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        ProjectContext() = TProjectContext{};
        project = std::make_unique<TDYNProject>(nullptr, this->window.get());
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
        Base::TearDown();
    }

    std::unique_ptr<TDYNProject> project;
    TDynDBForm* form = nullptr;
};

using FormDataTest = FormDataOn<DataTest>;
