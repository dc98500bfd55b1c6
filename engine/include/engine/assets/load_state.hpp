#pragma once

#include <cstdint>

namespace engine {

// Where an asset is in its life: never asked for, on the loader threads, in its store, or failed
// (the failure has been logged with the path and the reason).
enum class LoadState : std::uint8_t { NotLoaded, Loading, Loaded, Failed };

}  // namespace engine
