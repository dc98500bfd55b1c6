#pragma once
// The layered start-up configuration: built-in YAML text, the optional `config` file, the
// per-user settings file, then KELVA_* environment variables, each overriding the ones before.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config_error.hpp"
#include "resources.hpp"
#include "settings.hpp"

namespace client::cfg {

// The lobby service of the deployment (HTTPS); the built-in `lobby.base_url`.
inline constexpr std::string_view DEFAULT_LOBBY_BASE_URL = "https://lobby.kelva.net";

// The built-in configuration text (twelve lines of YAML).
std::string builtin_configuration_text();

// Everything `load_configuration` yields.
struct LoadedConfiguration {
    resources::ApplicationConfiguration application;
    settings::Settings settings;
};

namespace detail {
// One node of a configuration tree.
struct Node {
    enum class Kind : unsigned char { Null, Scalar, Sequence, Map };
    Kind kind = Kind::Null;
    std::string scalar;
    std::vector<Node> items;                        // Sequence
    std::vector<std::pair<std::string, Node>> map;  // Map, in source order
};
}  // namespace detail

// A built configuration: the merged tree of all sources.
class LayeredConfig {
public:
    LayeredConfig();
    // Merges a YAML text over the current values (maps key by key, anything else replaced).
    // Returns the reader's error text on malformed YAML.
    std::optional<std::string> add_yaml(std::string_view text);
    // Merges the KELVA_* variables of `environment` ("NAME=VALUE" entries) over the current values.
    void add_environment(const std::vector<std::string>& environment);
    // Sets one key path (dot-separated) to a text value.
    void set(std::string_view path, std::string value);

    // The text at a key path; nothing when missing, null or not a scalar.
    std::optional<std::string> get_string(std::string_view path) const;
    // The number at a key path, from a scalar in decimal/exponent form, inf or nan.
    std::optional<double> get_f64(std::string_view path) const;

private:
    const detail::Node* find(std::string_view path) const;
    detail::Node root_;
};

// What went wrong while building the layered configuration (malformed YAML, a `config` path
// that is not a regular file, an unreadable file).
struct BuildError {
    std::string message;
};

// Builds the four sources. ReadConfig when `config_path` has no metadata.
std::variant<LayeredConfig, ConfigError, BuildError> build_configuration(
    const std::optional<std::filesystem::path>& config_path);

// `audio.music` and `audio.effects`, clamped to 0..1; 1.0 when missing, not a number or NaN.
settings::Settings read_audio_settings(const LayeredConfig& config);

// Reads the three required keys and the volumes from a built configuration.
std::variant<LoadedConfiguration, ConfigError> read_configuration(const LayeredConfig& config);

// build_configuration + read_configuration. A BuildError stops the process with
// "Failed to build settings: <error>" and status 101.
std::variant<LoadedConfiguration, ConfigError> load_configuration(
    const std::optional<std::filesystem::path>& config_path);

// Parses a number the way configuration values are read: optional sign, decimal or exponent
// form, inf/infinity/nan in any case and YAML's .inf/.nan; the whole text must be the number.
std::optional<double> parse_number(std::string_view text);

}  // namespace client::cfg
