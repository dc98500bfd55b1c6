#pragma once
// Name: a debug name component.

#include <string>

namespace engine {

// A readable name for an entity (logs, tests, debugging).
struct Name {
    std::string value;
    friend bool operator==(const Name&, const Name&) = default;
};

}  // namespace engine
