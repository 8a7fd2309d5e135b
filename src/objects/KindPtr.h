#pragma once
// What an object keeps of a part whose class is a kind above the object layer (a database form's
// page header and footer). The object's own code reaches the part as a common object through
// Panel(); code that knows the kind's class uses the reference as a T*.
#include <cstddef>

class TDynPanel;

template <class T>
class TKindPtr {
public:
    TKindPtr() = default;
    TKindPtr(std::nullptr_t) {}
    explicit TKindPtr(TDynPanel* part) : part_(part) {}

    TDynPanel* Panel() const { return part_; }
    explicit operator bool() const { return part_ != nullptr; }

    // Only where T is a complete class.
    T* operator->() const { return static_cast<T*>(part_); }
    operator T*() const { return static_cast<T*>(part_); }

private:
    TDynPanel* part_ = nullptr;
};
