#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/detail/pod_array.hpp"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace engine::detail {

namespace {

constexpr std::size_t kMapped = std::size_t{1} << 20;  // from 1 MiB on, map directly
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t mapped_size(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// A fresh mapping of `size` bytes starting on a huge-page boundary, so that the kernel can back all of it
// with huge pages.
void* map_aligned(std::size_t size) {
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* p = reinterpret_cast<void*>(aligned);
    madvise(p, size, MADV_HUGEPAGE);
    return p;
}

}  // namespace

void* grow_buffer(void* old, std::size_t old_bytes, std::size_t new_bytes) {
#ifdef __linux__
    if (new_bytes >= kMapped) {
        const std::size_t size = mapped_size(new_bytes);
        if (old && old_bytes >= kMapped) {
            const std::size_t old_size = mapped_size(old_bytes);
            if (old_size == size) return old;
            // Grow in place if the address space behind is free; else move the pages (no copy) to the
            // start of a fresh aligned mapping.
            void* p = mremap(old, old_size, size, 0);
            if (p != MAP_FAILED) {
                madvise(p, size, MADV_HUGEPAGE);
                return p;
            }
            void* fresh = map_aligned(size);
            p = mremap(old, old_size, old_size, MREMAP_MAYMOVE | MREMAP_FIXED, fresh);
            if (p == MAP_FAILED) {
                std::memcpy(fresh, old, old_bytes);
                munmap(old, old_size);
            }
            return fresh;
        }
        void* p = map_aligned(size);
        if (old) {
            std::memcpy(p, old, old_bytes);
            std::free(old);
        }
        return p;
    }
#endif
    void* p = std::realloc(old, new_bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void free_buffer(void* p, std::size_t bytes) {
    if (!p) return;
#ifdef __linux__
    if (bytes >= kMapped) {
        munmap(p, mapped_size(bytes));
        return;
    }
#endif
    std::free(p);
}

}  // namespace engine::detail
