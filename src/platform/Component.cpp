#include "platform/Component.h"
#include <algorithm>
#include <iterator>

TComponent::TComponent(TComponent* owner)
{
    SetOwner(owner);
}

TComponent::~TComponent()
{
    SetOwner(nullptr);
    for (TComponent* c : components_)
        c->owner_ = nullptr;
}

int TComponent::ComponentIndex() const
{
    if (!owner_)
        return -1;
    const auto& list = owner_->components_;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetOwner(TComponent* owner)
{
    if (owner_ == owner)
        return;
    if (owner_) {
        // A component is listed once; components mostly go in the reverse order of their coming,
        // so the search starts at the end.
        auto& list = owner_->components_;
        const auto it = std::find(list.rbegin(), list.rend(), this);
        if (it != list.rend())
            list.erase(std::next(it).base());
    }
    owner_ = owner;
    if (owner_)
        owner_->components_.push_back(this);
}
