#pragma once
// Queries: typed views over entities with the requested components.
//
// Terms:   Entity | const C | Mut<C> | Ref<C> | Opt<const C> | Opt<Mut<C>>
// Items:   Entity | const C& | Mut<C> | Ref<C> | const C*     | Mut<C> (empty when absent)
//          (Ref<C>: read access plus whether C was added or changed since the running system last ran)
// Filters: With<C>, Without<C>, Added<C>, Changed<C> (the last two compare with the running system's
//          last-run tick and imply With<C>).
// Order: the storage order (insertion order) of the first required term (or of the first With/Added/
// Changed filter); entity index order when there is neither. Put the rarest component first for speed.
// While iterating, removing components or despawning is safe (removed entities are skipped); adding
// components of an iterated type may move its storage: queue such changes with commands.

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {

// Optional term: the item is empty when the entity lacks the component.
template <class T>
struct Opt {};

// Term and item: read access to component T and its change state relative to the running system's
// last run, per entity (where the Added/Changed filters would skip the entity instead).
template <class T>
class Ref {
public:
    Ref(const T& value, bool added, bool changed) : value_(&value), added_(added), changed_(changed) {}
    // The component.
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }
    const T& get() const { return *value_; }
    // True if the component was added since the system last ran.
    bool is_added() const { return added_; }
    // True if the component was added or changed since the system last ran.
    bool is_changed() const { return changed_; }

private:
    const T* value_;
    bool added_;
    bool changed_;
};
// Filter: entity has C.
template <class C>
struct With {};
// Filter: entity lacks C.
template <class C>
struct Without {};
// Filter: C was added since the running system last ran.
template <class C>
struct Added {};
// Filter: C was added or changed since the running system last ran.
template <class C>
struct Changed {};

namespace detail {

enum class FilterKind : std::uint8_t { With, Without, Added, Changed };

struct FilterTerm {
    FilterKind kind;
    const StorageBase* storage;  // nullptr when the type was never stored
    bool aligned = false;        // laid out like the query's driver
};

template <class T>
struct Term;

template <>
struct Term<Entity> {
    using Component = void;
    static constexpr bool required = false;
    using Item = Entity;
};
template <class C>
struct Term<const C> {
    using Component = C;
    static constexpr bool required = true;
    using Item = const C&;
};
template <class C>
struct Term<Mut<C>> {
    using Component = C;
    static constexpr bool required = true;
    using Item = Mut<C>;
};
template <class C>
struct Term<Ref<C>> {
    using Component = C;
    static constexpr bool required = true;
    using Item = Ref<C>;
};
template <class C>
struct Term<Opt<const C>> {
    using Component = C;
    static constexpr bool required = false;
    using Item = const C*;
};
template <class C>
struct Term<Opt<Mut<C>>> {
    using Component = C;
    static constexpr bool required = false;
    using Item = Mut<C>;
};

template <class T>
struct StoragePtr {
    using type = Storage<typename Term<T>::Component>*;
};
template <>
struct StoragePtr<Entity> {
    using type = std::nullptr_t;
};

template <class F>
struct FilterOf;
template <class C>
struct FilterOf<With<C>> {
    using Component = C;
    static constexpr FilterKind kind = FilterKind::With;
};
template <class C>
struct FilterOf<Without<C>> {
    using Component = C;
    static constexpr FilterKind kind = FilterKind::Without;
};
template <class C>
struct FilterOf<Added<C>> {
    using Component = C;
    static constexpr FilterKind kind = FilterKind::Added;
};
template <class C>
struct FilterOf<Changed<C>> {
    using Component = C;
    static constexpr FilterKind kind = FilterKind::Changed;
};

}  // namespace detail

template <class... Terms>
class Query {
    static_assert(sizeof...(Terms) > 0, "a query needs at least one term");

public:
    using Item = std::tuple<typename detail::Term<Terms>::Item...>;

    class iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(Query* q, std::uint32_t pos, bool at_end = false) : q_(q), pos_(pos) {
            if (!at_end) settle();
        }
        Item operator*() const {
            if (dense_) return q_->fetch_dense(pos_);
            return q_->fetch(entity_, slots_);
        }
        iterator& operator++() {
            ++pos_;
            settle();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const iterator& o) const { return pos_ == o.pos_; }

    private:
        void settle() {
            // Dense and nothing added or removed since the query was made: every slot matches.
            dense_ = q_->dense_ && q_->world_->structure_version() == q_->dense_version_;
            if (dense_) return;
            while (pos_ < q_->end_ && !q_->match(pos_, entity_, slots_)) ++pos_;
        }
        Query* q_ = nullptr;
        std::uint32_t pos_ = 0;
        Entity entity_;
        std::array<std::uint32_t, sizeof...(Terms)> slots_{};
        bool dense_ = false;
    };

    template <class... Filters>
    Query(World& world, Tick last_run, Tick this_run, Filters...)
        : world_(&world), last_run_(last_run), this_run_(this_run) {
        bind(std::index_sequence_for<Terms...>{});
        (add_filter<Filters>(), ...);
        choose_driver();
    }

    // First match. Entities whose components were added after the query was made are not visited.
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, end_, true); }

    // The item of `e`, if `e` matches.
    std::optional<Item> get(Entity e) {
        std::array<std::uint32_t, sizeof...(Terms)> slots{};
        if (!world_->is_alive(e) || !match_entity(e, detail::kNoSlot, slots)) return std::nullopt;
        return fetch(e, slots);
    }
    // True if `e` matches.
    bool contains(Entity e) {
        std::array<std::uint32_t, sizeof...(Terms)> slots{};
        return world_->is_alive(e) && match_entity(e, detail::kNoSlot, slots);
    }
    // The only matching item; empty when none or several match.
    std::optional<Item> single() {
        auto it = begin();
        if (it == end()) return std::nullopt;
        auto next = it;
        ++next;
        if (next != end()) return std::nullopt;
        return *it;
    }
    // Number of matching entities.
    std::size_t count() {
        if (dense_ && world_->structure_version() == dense_version_) return end_;
        std::size_t n = 0;
        for (auto it = begin(); it != end(); ++it) ++n;
        return n;
    }
    // True if nothing matches.
    bool is_empty() { return begin() == end(); }
    // Matching entities in iteration order.
    std::vector<Entity> entities() {
        std::vector<Entity> out;
        std::array<std::uint32_t, sizeof...(Terms)> slots{};
        Entity e;
        for (std::uint32_t p = 0; p < end_; ++p)
            if (match(p, e, slots)) out.push_back(e);
        return out;
    }

private:
    friend class iterator;

    template <std::size_t... I>
    void bind(std::index_sequence<I...>) {
        ((std::get<I>(storages_) = storage_for<Terms>()), ...);
    }
    template <class T>
    typename detail::StoragePtr<T>::type storage_for() {
        if constexpr (std::is_same_v<T, Entity>) {
            return nullptr;
        } else {
            auto* s = world_->storage_if<typename detail::Term<T>::Component>();
            if constexpr (detail::Term<T>::required) {
                if (!s)
                    missing_ = true;
                else
                    required_.push_back(s);
            }
            return s;
        }
    }
    template <class F>
    void add_filter() {
        using FO = detail::FilterOf<F>;
        const detail::StorageBase* s = world_->storage_if<typename FO::Component>();
        if (FO::kind != detail::FilterKind::Without) {
            if (!s)
                missing_ = true;
            else
                filter_required_.push_back(s);
        }
        filters_.push_back(detail::FilterTerm{FO::kind, s, false});
    }
    void choose_driver() {
        if (missing_) {
            end_ = 0;
        } else if (!required_.empty()) {
            driver_ = required_.front();
        } else if (!filter_required_.empty()) {
            driver_ = filter_required_.front();
        }
        if (!missing_) end_ = driver_ ? static_cast<std::uint32_t>(driver_->slots()) : world_->entity_slots();
        if (driver_ && !missing_) {
            align_terms(std::index_sequence_for<Terms...>{});
            for (auto& f : filters_) f.aligned = f.storage && world_->layouts_match(driver_, f.storage);
            // Dense: no holes, every storage laid out like the driver, only With filters; then every
            // driver slot matches and all terms share it.
            dense_ = driver_->holes() == 0 && all_storages_aligned(std::index_sequence_for<Terms...>{});
            for (auto& f : filters_) dense_ = dense_ && f.kind == detail::FilterKind::With && f.aligned;
        }
        dense_version_ = world_->structure_version();
    }
    template <std::size_t... I>
    bool all_storages_aligned(std::index_sequence<I...>) const {
        return ((std::is_same_v<Terms, Entity> || aligned_[I]) && ...);
    }
    template <std::size_t... I>
    void align_terms(std::index_sequence<I...>) {
        ((aligned_[I] = align_term<I, Terms>()), ...);
    }
    template <std::size_t I, class T>
    bool align_term() {
        if constexpr (std::is_same_v<T, Entity>) {
            return false;
        } else {
            auto* s = std::get<I>(storages_);
            return s && world_->layouts_match(driver_, s);
        }
    }

    bool match(std::uint32_t pos, Entity& e, std::array<std::uint32_t, sizeof...(Terms)>& slots) {
        if (driver_) {
            e = driver_->entity_at(pos);
            if (e.is_null()) return false;
        } else {
            e = world_->entity_at_slot(pos);
            if (e.is_null()) return false;
        }
        // Layout shortcuts hold only while nothing was added or removed since the query was made.
        return match_entity(e, pos, slots, driver_ != nullptr && world_->structure_version() == dense_version_);
    }

    // `iterating`: `hint` is the driver slot of `e` and the layouts are as when the query was made, so
    // storages laid out like the driver hold `e` at `hint` too.
    bool match_entity(Entity e, std::uint32_t hint, std::array<std::uint32_t, sizeof...(Terms)>& slots,
                      bool iterating = false) {
        if (missing_) return false;
        if (!find_slots(e, hint, iterating, slots, std::index_sequence_for<Terms...>{})) return false;
        for (const auto& f : filters_) {
            std::uint32_t s = !f.storage               ? detail::kNoSlot
                              : iterating && f.aligned ? hint
                                                       : f.storage->find_hint(e, hint);
            switch (f.kind) {
                case detail::FilterKind::With:
                    if (s == detail::kNoSlot) return false;
                    break;
                case detail::FilterKind::Without:
                    if (s != detail::kNoSlot) return false;
                    break;
                case detail::FilterKind::Added:
                    if (s == detail::kNoSlot || !(f.storage->added_at(s, world_->change_tick()) > last_run_))
                        return false;
                    break;
                case detail::FilterKind::Changed:
                    if (s == detail::kNoSlot || !(f.storage->changed_at(s, world_->change_tick()) > last_run_))
                        return false;
                    break;
            }
        }
        return true;
    }

    template <std::size_t... I>
    bool find_slots(Entity e, std::uint32_t hint, bool iterating, std::array<std::uint32_t, sizeof...(Terms)>& slots,
                    std::index_sequence<I...>) {
        return (find_slot<I, Terms>(e, hint, iterating, slots[I]) && ...);
    }
    template <std::size_t I, class T>
    bool find_slot(Entity e, std::uint32_t hint, bool iterating, std::uint32_t& slot) {
        if constexpr (std::is_same_v<T, Entity>) {
            return true;
        } else {
            auto* s = std::get<I>(storages_);
            if (iterating && aligned_[I]) {
                slot = hint;
                return true;
            }
            slot = s ? s->find_hint(e, hint) : detail::kNoSlot;
            if constexpr (detail::Term<T>::required) return slot != detail::kNoSlot;
            return true;
        }
    }

    Item fetch_dense(std::uint32_t pos) {
        constexpr bool wants_entity = (std::is_same_v<Terms, Entity> || ...);
        Entity e = wants_entity ? driver_->entity_at(pos) : Entity();
        return fetch_all_at(e, pos, std::index_sequence_for<Terms...>{});
    }
    template <std::size_t... I>
    Item fetch_all_at(Entity e, std::uint32_t pos, std::index_sequence<I...>) {
        return Item(fetch_one<I, Terms>(e, ((void)I, pos))...);
    }

    Item fetch(Entity e, const std::array<std::uint32_t, sizeof...(Terms)>& slots) {
        return fetch_all(e, slots, std::index_sequence_for<Terms...>{});
    }
    template <std::size_t... I>
    Item fetch_all(Entity e, const std::array<std::uint32_t, sizeof...(Terms)>& slots, std::index_sequence<I...>) {
        return Item(fetch_one<I, Terms>(e, slots[I])...);
    }
    template <std::size_t I, class T>
    typename detail::Term<T>::Item fetch_one(Entity e, std::uint32_t slot) {
        if constexpr (std::is_same_v<T, Entity>) {
            return e;
        } else {
            using C = typename detail::Term<T>::Component;
            auto* s = std::get<I>(storages_);
            if constexpr (std::is_same_v<T, const C>) {
                return s->at(slot);
            } else if constexpr (std::is_same_v<T, Mut<C>>) {
                return Mut<C>(&s->at(slot), s->changed_ptr(slot), this_run_);
            } else if constexpr (std::is_same_v<T, Ref<C>>) {
                const Tick now = world_->change_tick();
                return Ref<C>(s->at(slot), s->added_at(slot, now) > last_run_, s->changed_at(slot, now) > last_run_);
            } else if constexpr (std::is_same_v<T, Opt<const C>>) {
                return slot == detail::kNoSlot ? nullptr : &s->at(slot);
            } else {
                if (slot == detail::kNoSlot) return Mut<C>();
                return Mut<C>(&s->at(slot), s->changed_ptr(slot), this_run_);
            }
        }
    }

    World* world_;
    Tick last_run_;
    Tick this_run_;
    std::tuple<typename detail::StoragePtr<Terms>::type...> storages_{};
    std::vector<const detail::StorageBase*> required_;
    std::vector<const detail::StorageBase*> filter_required_;
    std::vector<detail::FilterTerm> filters_;
    const detail::StorageBase* driver_ = nullptr;
    std::array<bool, sizeof...(Terms)> aligned_{};
    bool dense_ = false;
    std::uint64_t dense_version_ = 0;
    bool missing_ = false;
    std::uint32_t end_ = 0;
};

template <class... Terms, class... Filters>
Query<Terms...> World::query(Filters... filters) {
    return Query<Terms...>(*this, last_run_, change_tick_, filters...);
}

}  // namespace engine
