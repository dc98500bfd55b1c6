#pragma once
// Not API: readable type and function names for system names and checked-failure messages.

#include <string>
#include <string_view>
#include <typeinfo>

namespace engine::detail {

// Demangled name of a type.
std::string demangle(const std::type_info& info);

template <class T>
std::string type_name() {
    return demangle(typeid(T));
}

// The function named in `pretty`, the __PRETTY_FUNCTION__ of a `template <auto F>` function, with its
// namespaces and without anonymous ones: "shared::movement::handle_undocked".
std::string function_name(std::string_view pretty);

// Qualified name of function F, taken from the compiler at compile time (no debug symbols needed).
template <auto F>
std::string function_name() {
    return function_name(std::string_view(__PRETTY_FUNCTION__));
}

// Logs `message` at error level and aborts: the engine was misused.
[[noreturn]] void fail(const std::string& message);

}  // namespace engine::detail
