#include "cfg.hpp"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "fatal.hpp"

// POSIX leaves this declaration to the program; the array ends with a null pointer.
extern char** environ;

namespace client::cfg {

namespace {

using detail::Node;

// Bound on the nodes one YAML text may expand to (aliases can multiply a small text).
constexpr std::size_t MAX_NODES = 100000;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t pos = text.find(sep, start);
        parts.push_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    return parts;
}

struct ConvertBudget {
    std::size_t left = MAX_NODES;
};

bool convert(const YAML::Node& in, Node& out, ConvertBudget& budget) {
    if (budget.left == 0) return false;
    --budget.left;
    switch (in.Type()) {
        case YAML::NodeType::Scalar:
            out.kind = Node::Kind::Scalar;
            out.scalar = in.Scalar();
            return true;
        case YAML::NodeType::Sequence:
            out.kind = Node::Kind::Sequence;
            for (const auto& item : in) {
                Node child;
                if (!convert(item, child, budget)) return false;
                out.items.push_back(std::move(child));
            }
            return true;
        case YAML::NodeType::Map:
            out.kind = Node::Kind::Map;
            for (const auto& kv : in) {
                if (!kv.first.IsScalar()) continue;  // only text keys address a value
                Node child;
                if (!convert(kv.second, child, budget)) return false;
                const std::string key = kv.first.Scalar();
                auto it = std::find_if(out.map.begin(), out.map.end(), [&](const auto& e) { return e.first == key; });
                if (it != out.map.end()) {
                    it->second = std::move(child);
                } else {
                    out.map.emplace_back(key, std::move(child));
                }
            }
            return true;
        case YAML::NodeType::Null:
        case YAML::NodeType::Undefined:
            out.kind = Node::Kind::Null;
            return true;
    }
    return true;
}

void merge(Node& into, Node&& from) {
    if (into.kind == Node::Kind::Map && from.kind == Node::Kind::Map) {
        for (auto& [key, value] : from.map) {
            auto it = std::find_if(into.map.begin(), into.map.end(), [&](const auto& e) { return e.first == key; });
            if (it != into.map.end()) {
                merge(it->second, std::move(value));
            } else {
                into.map.emplace_back(key, std::move(value));
            }
        }
        return;
    }
    into = std::move(from);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

std::vector<std::string> process_environment() {
    std::vector<std::string> out;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) out.emplace_back(*entry);
    return out;
}

// Adds one YAML file as a source. `required`: a missing file is an error rather than skipped.
std::optional<BuildError> add_file(LayeredConfig& config, const std::filesystem::path& path, bool required) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        if (required) return BuildError{"configuration file \"" + path.string() + "\" not found"};
        return std::nullopt;
    }
    if (ec) return BuildError{path.string() + ": " + ec.message()};
    if (!std::filesystem::is_regular_file(status)) {
        return BuildError{"configuration file \"" + path.string() + "\" is not a regular file"};
    }
    auto text = read_file(path);
    if (!text) return BuildError{"configuration file \"" + path.string() + "\" cannot be read"};
    if (auto error = config.add_yaml(*text)) return BuildError{*error + " in " + path.string()};
    return std::nullopt;
}

}  // namespace

std::string builtin_configuration_text() {
    return std::string("lobby:\n") + "  base_url: \"" + std::string(DEFAULT_LOBBY_BASE_URL) + "\"\n" +
           "assets:\n"
           "  path: ./assets\n"
           "  format: folder\n"
           "  #path: assets.zip\n"
           "  #format: zip\n"
           "# volumes from 0.0 to 1.0; the settings page saves changes to the settings file of the user,\n"
           "# which takes precedence over this file and config.yml\n"
           "audio:\n"
           "  music: 1.0\n"
           "  effects: 1.0\n";
}

LayeredConfig::LayeredConfig() {
    root_.kind = Node::Kind::Map;
}

std::optional<std::string> LayeredConfig::add_yaml(std::string_view text) {
    Node parsed;
    try {
        const YAML::Node doc = YAML::Load(std::string(text));
        ConvertBudget budget;
        if (!convert(doc, parsed, budget)) return std::string("configuration has too many values");
    } catch (const YAML::Exception& e) {
        return std::string(e.what());
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    if (parsed.kind == Node::Kind::Null) return std::nullopt;  // an empty document adds nothing
    if (parsed.kind != Node::Kind::Map) return std::string("the top level of a configuration must be a mapping");
    merge(root_, std::move(parsed));
    return std::nullopt;
}

void LayeredConfig::set(std::string_view path, std::string value) {
    Node* node = &root_;
    for (auto segment : split(path, '.')) {
        if (node->kind != Node::Kind::Map) {
            *node = Node{};
            node->kind = Node::Kind::Map;
        }
        auto it = std::find_if(node->map.begin(), node->map.end(), [&](const auto& e) { return e.first == segment; });
        if (it == node->map.end()) {
            node->map.emplace_back(std::string(segment), Node{});
            it = std::prev(node->map.end());
        }
        node = &it->second;
    }
    *node = Node{};
    node->kind = Node::Kind::Scalar;
    node->scalar = std::move(value);
}

void LayeredConfig::add_environment(const std::vector<std::string>& environment) {
    // Sorted by key so that the result does not depend on the order of the environment block.
    std::map<std::string, std::string> overrides;
    for (const auto& entry : environment) {
        const auto eq = entry.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = lower(std::string_view(entry).substr(0, eq));
        constexpr std::string_view prefix = "kelva_";
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string key = name.substr(prefix.size());
        const auto segments = split(key, '_');
        if (std::any_of(segments.begin(), segments.end(), [](auto s) { return s.empty(); })) continue;
        std::replace(key.begin(), key.end(), '_', '.');
        overrides[key] = entry.substr(eq + 1);
    }
    for (auto& [key, value] : overrides) set(key, std::move(value));
}

const Node* LayeredConfig::find(std::string_view path) const {
    const Node* node = &root_;
    for (auto segment : split(path, '.')) {
        if (node->kind != Node::Kind::Map) return nullptr;
        auto it = std::find_if(node->map.begin(), node->map.end(), [&](const auto& e) { return e.first == segment; });
        if (it == node->map.end()) return nullptr;
        node = &it->second;
    }
    return node;
}

std::optional<std::string> LayeredConfig::get_string(std::string_view path) const {
    const Node* node = find(path);
    if (node == nullptr || node->kind != Node::Kind::Scalar) return std::nullopt;
    return node->scalar;
}

std::optional<double> LayeredConfig::get_f64(std::string_view path) const {
    auto text = get_string(path);
    if (!text) return std::nullopt;
    return parse_number(*text);
}

std::optional<double> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    std::string_view body = text;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    const std::string word = lower(body);
    if (word == "inf" || word == "infinity" || word == ".inf") {
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (word == "nan" || word == ".nan") return std::nan("");
    if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
    double value = 0.0;
    const char* first = body.data();
    const char* last = body.data() + body.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ptr != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as (nearly) zero, as a float parse rounds.
        value = std::strtod(std::string(body).c_str(), nullptr);
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::variant<LayeredConfig, ConfigError, BuildError> build_configuration(
    const std::optional<std::filesystem::path>& config_path) {
    LayeredConfig config;
    if (auto error = config.add_yaml(builtin_configuration_text())) return BuildError{*error};

    if (config_path) {
        std::error_code ec;
        const auto status = std::filesystem::status(*config_path, ec);
        if (ec || !std::filesystem::exists(status)) return ConfigError::read_config();
        if (auto error = add_file(config, *config_path, true)) return *error;
    }

    if (auto path = settings::settings_file_path()) {
        if (auto error = add_file(config, *path, false)) return *error;
    }

    config.add_environment(process_environment());
    return config;
}

settings::Settings read_audio_settings(const LayeredConfig& config) {
    auto volume = [&](std::string_view key) {
        const auto value = config.get_f64(key);
        if (!value || std::isnan(*value)) return 1.0f;
        return std::clamp(static_cast<float>(*value), 0.0f, 1.0f);
    };
    settings::Settings settings;
    settings.music = volume("audio.music");
    settings.effects = volume("audio.effects");
    return settings;
}

std::variant<LoadedConfiguration, ConfigError> read_configuration(const LayeredConfig& config) {
    LoadedConfiguration out;
    out.settings = read_audio_settings(config);

    auto base_url = config.get_string("lobby.base_url");
    if (!base_url) return ConfigError::parse_config("Could not parse lobby.base_url");
    out.application.lobby_base_url = *base_url;

    auto path = config.get_string("assets.path");
    if (!path) return ConfigError::parse_config("Missing assets.path configuration");
    out.application.assets_path = *path;

    auto format = config.get_string("assets.format");
    if (!format) return ConfigError::parse_config("Could not parse assets.format");
    auto parsed = resources::AssetsFormat::parse(*format);
    if (auto* error = std::get_if<ConfigError>(&parsed)) return *error;
    out.application.assets_format = std::get<resources::AssetsFormat>(parsed);
    return out;
}

std::variant<LoadedConfiguration, ConfigError> load_configuration(
    const std::optional<std::filesystem::path>& config_path) {
    auto built = build_configuration(config_path);
    if (auto* error = std::get_if<ConfigError>(&built)) return *error;
    if (auto* error = std::get_if<BuildError>(&built)) fatal("Failed to build settings: " + error->message);
    return read_configuration(std::get<LayeredConfig>(built));
}

}  // namespace client::cfg
