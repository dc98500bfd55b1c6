#pragma once
// The client's random source (a resource), seeded from the system at first use.

#include <cstdint>
#include <engine/core/world.hpp>
#include <random>

namespace client {

struct RandomSource {
    std::mt19937 engine{std::random_device{}()};
};

// A uniform byte from the world's RandomSource (created on first use).
inline std::uint8_t random_byte(engine::World& world) {
    if (!world.has_resource<RandomSource>()) world.insert_resource(RandomSource{});
    auto source = world.resource_mut<RandomSource>();
    return static_cast<std::uint8_t>(
        std::uniform_int_distribution<int>(0, 255)(source.bypass_change_detection().engine));
}

}  // namespace client
