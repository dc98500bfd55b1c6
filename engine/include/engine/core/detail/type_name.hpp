#pragma once
// Not API: readable type names for checked-failure messages.

#include <string>
#include <typeinfo>

namespace engine::detail {

// Demangled name of a type.
std::string demangle(const std::type_info& info);

template <class T>
std::string type_name() {
    return demangle(typeid(T));
}

// Logs `message` at error level and aborts: the engine was misused.
[[noreturn]] void fail(const std::string& message);

}  // namespace engine::detail
