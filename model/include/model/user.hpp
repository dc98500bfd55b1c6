#pragma once
// Users.

#include <string>

namespace model::user {

// A user's name.
struct Username {
    std::string value;
    bool operator==(const Username&) const = default;
};

}  // namespace model::user
