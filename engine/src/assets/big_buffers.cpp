#include "big_buffers.hpp"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine::detail {

void return_big_buffers_when_freed() {
#if defined(__GLIBC__)
    constexpr int kMapFrom = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMapFrom);
#endif
}

}  // namespace engine::detail
