#include "engine/core/entity.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/detail/type_name.hpp"
#include "engine/core/log.hpp"

namespace engine {

std::string to_string(Entity e) {
    if (e.is_null()) return "null";
    return std::to_string(e.index()) + "v" + std::to_string(e.generation());
}

namespace detail {

std::string demangle(const std::type_info& info) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(info.name());
}

void fail(const std::string& message) {
    log::error("engine misuse: {}", message);
    log::logger().flush();
    std::abort();
}

void log_dead_entity(Entity e) {
    log::debug("command skipped: entity {} no longer exists", e);
}

}  // namespace detail
}  // namespace engine
