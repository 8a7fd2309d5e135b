// The content kinds make the parts of a form's page that the object layer asks for: the
// print-margin strips and the page header and footer.
#include "content/Header.h"
#include "content/PrintMarginPanel.h"
#include "objects/DynDBForm.h"
#include "objects/FormParts.h"

namespace {
class TContentFormParts : public TFormParts {
public:
    std::unique_ptr<TPageStrip> CreateMarginStrip(TDynForm* form) override
    {
        return std::make_unique<TDynPrintMarginPanel>(form);
    }
    TDynPanel* CreateHeader(TDynDBForm* form, bool footer) override
    {
        if (footer)
            return new TFooter(form, form);
        return new THeader(form, form);
    }
    void SwitchOn(TDynPanel* headerOrFooter, bool on) override
    {
        if (auto* h = dynamic_cast<THeader*>(headerOrFooter))
            h->SwitchOn(on);
    }
};

// Installed while the kinds' library loads, like the kinds' registrars.
struct TInstaller {
    TContentFormParts Parts;
    TInstaller() { SetFormParts(&Parts); }
    ~TInstaller()
    {
        if (FormParts() == &Parts)
            SetFormParts(nullptr);
    }
};
TInstaller installer;
} // namespace
