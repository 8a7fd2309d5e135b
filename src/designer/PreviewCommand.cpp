// The designer's "Preview" (the menu entry and the toolbar button): the preview of the current
// form in its modal window.
#include "content/DynView.h"
#include "designer/Objectgenerator.h"
#include "designer/PanelMenu.h"
#include "objects/DynDBForm.h"
#include "shell/Variable.h"

namespace {
void ShowPreview(TObjectgenerator* designer)
{
    TDynDBForm* form = CurrentForm;
    if (!form)
        return;
    // A form read but not shown yet is laid out before it is printed.
    form->CompletePendingLayout();
    TDynView::Run(form, designer);
}

const bool previewInstalled = [] {
    TPanelMenu::PreviewRunner() = ShowPreview;
    return true;
}();
} // namespace
