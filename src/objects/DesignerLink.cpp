#include "objects/DesignerLink.h"

namespace {
TDesignerLink* designerLink = nullptr;
}

TDesignerLink* Designer() { return designerLink; }
void SetDesignerLink(TDesignerLink* l) { designerLink = l; }

TChangeScope::TChangeScope(TDynPanel* object, const QString& action) : link_(Designer())
{
    if (link_)
        link_->ChangeBegins(object, action);
}

TChangeScope::~TChangeScope()
{
    // The same designer that saw the beginning sees the end, as long as it is still there.
    if (link_ && link_ == Designer())
        link_->ChangeEnds();
}
