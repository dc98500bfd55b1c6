#pragma once
// Mut<T>: write access to a component or resource that records the change.

#include <utility>

#include "engine/core/tick.hpp"

namespace engine {

// Mutable access that stamps the changed tick on every non-const access; `read` does not.
// As a query term, `Mut<C>` asks for write access to component C.
template <class T>
class Mut {
public:
    Mut() = default;
    Mut(T* value, detail::StoredTick* changed, Tick tick)
        : value_(value), changed_(changed), tick_(detail::store_tick(tick)) {}

    // False when nothing is referenced (an optional term that is absent).
    explicit operator bool() const { return value_ != nullptr; }
    // Access for writing; marks changed.
    T* operator->() {
        set_changed();
        return value_;
    }
    // Access for writing; marks changed.
    T& operator*() {
        set_changed();
        return *value_;
    }
    // Access for writing; marks changed.
    T& get() {
        set_changed();
        return *value_;
    }
    // Read without marking changed.
    const T& read() const { return *value_; }
    // Write without marking changed.
    T& bypass_change_detection() { return *value_; }
    // Mark changed without touching the value.
    void set_changed() { *changed_ = tick_; }
    // Assign and mark changed only when `v` differs from the current value; true if it did.
    bool set_if_neq(T v) {
        if (*value_ == v) return false;
        *value_ = std::move(v);
        set_changed();
        return true;
    }

private:
    T* value_ = nullptr;
    detail::StoredTick* changed_ = nullptr;
    detail::StoredTick tick_ = 0;
};

}  // namespace engine
