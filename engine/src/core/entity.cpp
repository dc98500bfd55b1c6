#include "engine/core/entity.hpp"

#include <cxxabi.h>

#include <algorithm>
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
    // __cxa_demangle allocates with malloc, hence std::free as the deleter. If it fails, the
    // mangled name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(info.name());
}

std::string function_name(std::string_view pretty) {
    // GCC: "... [with auto F = ns::f; ...]", Clang: "... [F = &ns::f]".
    const auto start = pretty.find("F = ");
    if (start == std::string_view::npos) return std::string(pretty);
    std::string_view name = pretty.substr(start + 4);
    name = name.substr(0, std::min(name.find(';'), name.rfind(']')));
    if (!name.empty() && name.front() == '&') name.remove_prefix(1);
    std::string out(name);
    for (std::string_view anonymous : {"{anonymous}::", "(anonymous namespace)::"})
        for (auto at = out.find(anonymous); at != std::string::npos; at = out.find(anonymous))
            out.erase(at, anonymous.size());
    return out;
}

void fail(const std::string& message) {
    log::error("engine misuse: {}", message);
    // abort flushes nothing, so a buffered message would be lost without this.
    log::logger().flush();
    std::abort();
}

void log_dead_entity(Entity e) {
    log::debug("command skipped: entity {} no longer exists", e);
}

}  // namespace detail
}  // namespace engine
