#pragma once
// Gives a variable a value for the length of a scope; the variable gets its old value back when
// the scope ends, also when it ends by an exception.
template <class T>
class TValueScope {
public:
    TValueScope(T& variable, T value) : variable_(variable), saved_(variable) { variable_ = value; }
    ~TValueScope() { variable_ = saved_; }
    TValueScope(const TValueScope&) = delete;
    TValueScope& operator=(const TValueScope&) = delete;

private:
    T& variable_;
    T saved_;
};
