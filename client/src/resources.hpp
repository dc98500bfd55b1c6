#pragma once
// Resources shared by the client's features.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "config_error.hpp"

namespace client::resources {

// How `assets.path` is read.
class AssetsFormat {
 public:
  enum Value : std::uint8_t {
    Folder = 0,  // a plain folder
    Zip = 1,     // one zip archive
  };
  constexpr AssetsFormat(Value value = Folder) : value_(value) {}  // NOLINT: implicit by design
  constexpr operator Value() const { return value_; }              // NOLINT: implicit by design

  // "folder" or "zip" in any letter case; anything else (blanks included) is ParseConfig
  // "Possible asset format: Folder or Zip".
  static std::variant<AssetsFormat, ConfigError> parse(std::string_view text);

 private:
  Value value_;
};

// The start-up configuration; inserted once, never changed.
struct ApplicationConfiguration {
  std::string lobby_base_url;
  std::string assets_path;
  AssetsFormat assets_format = AssetsFormat::Folder;
  bool operator==(const ApplicationConfiguration&) const = default;
};

}  // namespace client::resources
