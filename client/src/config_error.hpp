#pragma once
// The configuration error that ends the client before its window opens.

#include <cstdint>
#include <string>

namespace client {

class ConfigError {
public:
    enum class Kind : std::uint8_t {
        ReadConfig,   // the file named by the `config` option cannot be found
        ParseConfig,  // a required key is missing or unusable; message() says which
    };

    // The `config` file could not be found.
    static ConfigError read_config() { return ConfigError(Kind::ReadConfig, {}); }
    // A required key is missing or unusable.
    static ConfigError parse_config(std::string message) { return ConfigError(Kind::ParseConfig, std::move(message)); }

    Kind kind() const { return kind_; }
    // The text of a ParseConfig; empty for ReadConfig.
    const std::string& message() const { return message_; }
    // `ReadConfig`, or `ParseConfig("<message>")` with quotes and backslashes escaped.
    std::string debug_string() const;

    bool operator==(const ConfigError&) const = default;

private:
    ConfigError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    Kind kind_;
    std::string message_;
};

}  // namespace client
