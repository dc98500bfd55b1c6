#pragma once
// Internal: how the loader threads' big, short-lived buffers are allocated. Not API.

namespace engine::detail {

// Makes the C library map every allocation of 128 KiB or more on its own and unmap it when freed
// (glibc raises that bar by itself after the first such buffer is freed, up to 32 MiB, and then
// serves file bytes and decoded pictures from each loader thread's arena, whose freed space stays
// resident once loading is over). Elsewhere a no-op. Idempotent.
void return_big_buffers_when_freed();

}  // namespace engine::detail
