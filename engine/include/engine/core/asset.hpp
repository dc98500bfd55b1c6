#pragma once
// Handle<T> and Assets<T>: typed, reference-counted handles into per-type asset stores.
//
// A store frees an entry once no strong handle refers to it any more (at free_unused, which the app
// runs in the Last phase for stores registered with add_assets). Handles may be dropped on any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/app.hpp"

namespace engine {

namespace detail {

struct DropQueue {
    std::mutex mutex;
    std::vector<std::uint64_t> ids;
};

struct HandleCore {
    HandleCore(std::uint64_t i, std::weak_ptr<DropQueue> q) : id(i), queue(std::move(q)) {}
    HandleCore(const HandleCore&) = delete;
    HandleCore& operator=(const HandleCore&) = delete;
    ~HandleCore() {
        if (auto q = queue.lock()) {
            std::lock_guard lock(q->mutex);
            q->ids.push_back(id);
        }
    }
    std::uint64_t id;
    std::weak_ptr<DropQueue> queue;
};

}  // namespace detail

// A strong, shared reference to an entry of Assets<T>; copies share the entry.
template <class T>
class Handle {
public:
    // An empty handle (refers to nothing).
    Handle() = default;
    // False for an empty handle.
    explicit operator bool() const { return core_ != nullptr; }
    bool is_valid() const { return core_ != nullptr; }
    // The entry id within its store (0 for an empty handle).
    std::uint64_t id() const { return core_ ? core_->id : 0; }
    // Number of strong handles to the entry.
    long use_count() const { return core_.use_count(); }
    friend bool operator==(const Handle& a, const Handle& b) { return a.id() == b.id(); }

    // Not API: used by Assets<T>.
    explicit Handle(std::shared_ptr<detail::HandleCore> core) : core_(std::move(core)) {}

private:
    std::shared_ptr<detail::HandleCore> core_;
};

// The store of assets of type T (a resource).
template <class T>
class Assets {
public:
    Assets() : drops_(std::make_shared<detail::DropQueue>()) {}

    // Stores `value`; returns the first strong handle to it.
    Handle<T> add(T value) {
        Handle<T> h = reserve();
        entries_[h.id()].value.emplace(std::move(value));
        return h;
    }
    // A handle to a new entry without a value yet (a loader fills it later with insert).
    Handle<T> reserve() {
        std::uint64_t id = next_id_++;
        auto core = std::make_shared<detail::HandleCore>(id, drops_);
        entries_[id] = Entry{std::nullopt, core};
        return Handle<T>(std::move(core));
    }
    // Sets or replaces the value of the handle's entry; false for an empty handle or a freed entry.
    bool insert(const Handle<T>& h, T value) {
        auto it = entries_.find(h.id());
        if (it == entries_.end()) return false;
        it->second.value = std::move(value);
        return true;
    }
    // The value, or nullptr (empty handle, no value yet, or removed).
    const T* get(const Handle<T>& h) const { return get(h.id()); }
    const T* get(std::uint64_t id) const {
        auto it = entries_.find(id);
        return it == entries_.end() || !it->second.value ? nullptr : &*it->second.value;
    }
    // Mutable value, or nullptr.
    T* get_mut(const Handle<T>& h) {
        auto it = entries_.find(h.id());
        return it == entries_.end() || !it->second.value ? nullptr : &*it->second.value;
    }
    // A new strong handle to a live entry, if some handle still holds it.
    Handle<T> handle(std::uint64_t id) const {
        auto it = entries_.find(id);
        if (it == entries_.end()) return {};
        return Handle<T>(it->second.handle.lock());
    }
    // Removes the value now (handles stay but resolve to nothing).
    std::optional<T> remove(const Handle<T>& h) {
        auto it = entries_.find(h.id());
        if (it == entries_.end()) return std::nullopt;
        std::optional<T> out = std::move(it->second.value);
        it->second.value.reset();
        return out;
    }
    // True if the handle's entry has a value.
    bool contains(const Handle<T>& h) const { return get(h) != nullptr; }
    // Number of entries with a value.
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& [id, e] : entries_) n += e.value ? 1 : 0;
        return n;
    }
    // Frees the entries whose last strong handle was dropped; returns how many.
    std::size_t free_unused() {
        std::vector<std::uint64_t> ids;
        {
            std::lock_guard lock(drops_->mutex);
            ids.swap(drops_->ids);
        }
        std::size_t n = 0;
        for (auto id : ids) {
            auto it = entries_.find(id);
            if (it != entries_.end() && it->second.handle.expired()) {
                entries_.erase(it);
                ++n;
            }
        }
        return n;
    }

private:
    struct Entry {
        std::optional<T> value;
        std::weak_ptr<detail::HandleCore> handle;
    };
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::shared_ptr<detail::DropQueue> drops_;
    std::uint64_t next_id_ = 1;
};

// Registers Assets<T> as a resource and frees its unused entries in the Last phase of every frame.
template <class T>
void add_assets(App& app) {
    if (app.world().has_resource<Assets<T>>()) return;
    app.init_resource<Assets<T>>();
    app.add_system(
        Phase::Last,
        [](SystemContext& cx) {
            if (auto a = cx.get_resource_mut<Assets<T>>()) a.bypass_change_detection().free_unused();
        },
        "free_unused_assets");
}

}  // namespace engine

template <class T>
struct std::hash<engine::Handle<T>> {
    std::size_t operator()(const engine::Handle<T>& h) const noexcept { return std::hash<std::uint64_t>{}(h.id()); }
};
