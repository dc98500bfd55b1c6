#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/detail/pod_array.hpp"

using engine::detail::free_buffer;
using engine::detail::grow_buffer;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

bool on_huge_page_boundary(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % (2 * kMiB) == 0;
}

// Fills `bytes` bytes with a pattern that depends on the seed and the position.
void fill(void* p, std::size_t bytes, std::uint8_t seed) {
    auto* b = static_cast<std::uint8_t*>(p);
    for (std::size_t i = 0; i < bytes; i += 4093) b[i] = static_cast<std::uint8_t>(seed + i / 4093);
}
bool holds(const void* p, std::size_t bytes, std::uint8_t seed) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < bytes; i += 4093)
        if (b[i] != static_cast<std::uint8_t>(seed + i / 4093)) return false;
    return true;
}

}  // namespace

// Buffers grown in turn cannot all grow in place: some have to move, and must keep their contents
// and their huge-page alignment.
TEST(GrowBuffer, LargeBuffersKeepContentsAndAlignmentWhetherTheyGrowInPlaceOrMove) {
    constexpr int kBuffers = 6;
    std::size_t sizes[kBuffers];
    void* bufs[kBuffers];
    for (int k = 0; k < kBuffers; ++k) {
        sizes[k] = 64 * 1024;
        bufs[k] = grow_buffer(nullptr, 0, sizes[k]);
        fill(bufs[k], sizes[k], static_cast<std::uint8_t>(k + 1));
    }
    for (int round = 0; round < 10; ++round) {
        for (int k = 0; k < kBuffers; ++k) {
            const std::size_t bigger = sizes[k] * 2;
            bufs[k] = grow_buffer(bufs[k], sizes[k], bigger);
            ASSERT_TRUE(holds(bufs[k], sizes[k], static_cast<std::uint8_t>(k + 1))) << "round " << round;
            sizes[k] = bigger;
            fill(bufs[k], sizes[k], static_cast<std::uint8_t>(k + 1));
            if (sizes[k] >= kMiB) {
                EXPECT_TRUE(on_huge_page_boundary(bufs[k])) << sizes[k];
            }
        }
    }
    for (int k = 0; k < kBuffers; ++k) free_buffer(bufs[k], sizes[k]);
}
