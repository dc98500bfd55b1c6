#pragma once
// Shared resources of the model.

#include <map>
#include <string>

namespace model::resources {

// Ship configurations by name; created empty, neither filled nor read by the client.
struct ShipConfigurations {
    std::map<std::string, std::string> entries;
};

}  // namespace model::resources
