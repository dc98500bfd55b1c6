#pragma once
// Entity ids: an index into the world's slots plus a generation that detects stale ids.

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// A generational entity id; a despawned id never becomes alive again.
class Entity {
public:
    // The null entity: never alive.
    static constexpr Entity null() { return Entity{}; }
    constexpr Entity() = default;
    constexpr Entity(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

    // Slot index inside the world.
    constexpr std::uint32_t index() const { return index_; }
    // Generation of the slot when this id was handed out.
    constexpr std::uint32_t generation() const { return generation_; }
    // True for Entity::null().
    constexpr bool is_null() const { return index_ == kNullIndex; }
    // Index and generation packed into 64 bits (generation high).
    constexpr std::uint64_t to_bits() const { return (std::uint64_t{generation_} << 32) | index_; }

    friend constexpr bool operator==(Entity, Entity) = default;
    friend constexpr auto operator<=>(Entity a, Entity b) { return a.to_bits() <=> b.to_bits(); }

private:
    static constexpr std::uint32_t kNullIndex = 0xffffffffu;
    std::uint32_t index_ = kNullIndex;
    std::uint32_t generation_ = 0;
};

// "{index}v{generation}", or "null".
std::string to_string(Entity e);

}  // namespace engine

template <>
struct std::hash<engine::Entity> {
    std::size_t operator()(engine::Entity e) const noexcept { return std::hash<std::uint64_t>{}(e.to_bits()); }
};

template <>
struct fmt::formatter<engine::Entity> : fmt::formatter<std::string> {
    template <class Ctx>
    auto format(engine::Entity e, Ctx& ctx) const {
        return fmt::formatter<std::string>::format(engine::to_string(e), ctx);
    }
};
