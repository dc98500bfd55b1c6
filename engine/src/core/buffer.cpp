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

std::size_t mapped_size(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* grow_buffer(void* old, std::size_t old_bytes, std::size_t new_bytes) {
#ifdef __linux__
    if (new_bytes >= kMapped) {
        std::size_t size = mapped_size(new_bytes);
        void* p = nullptr;
        if (old && old_bytes >= kMapped) {
            std::size_t old_size = mapped_size(old_bytes);
            if (old_size == size) return old;
            p = mremap(old, old_size, size, MREMAP_MAYMOVE);
            if (p == MAP_FAILED) throw std::bad_alloc();
        } else {
            p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            if (old) {
                std::memcpy(p, old, old_bytes);
                std::free(old);
            }
        }
        madvise(p, size, MADV_HUGEPAGE);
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
