#include "engine/core/asset_loader.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <shared_mutex>
#include <unordered_map>

namespace engine {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

struct AssetLoaders::Registry {
    mutable std::shared_mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const detail::LoaderEntry>> by_extension;
    std::map<std::type_index, std::shared_ptr<const detail::LoaderEntry>> by_type;
};

AssetLoaders::AssetLoaders() : registry_(std::make_shared<Registry>()) {}

void AssetLoaders::add_entry(const std::vector<std::string>& extensions,
                             std::shared_ptr<const detail::LoaderEntry> entry) {
    std::unique_lock guard(registry_->lock);
    for (const auto& ext : extensions) registry_->by_extension[lower(ext)] = entry;
    registry_->by_type[entry->type] = entry;
}

std::shared_ptr<const detail::LoaderEntry> AssetLoaders::find(const std::string& path) const {
    const std::size_t slash = path.find_last_of('/');
    std::string name = lower(path.substr(slash == std::string::npos ? 0 : slash + 1));
    std::shared_lock guard(registry_->lock);
    for (std::size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
        auto it = registry_->by_extension.find(name.substr(dot + 1));
        if (it != registry_->by_extension.end()) return it->second;
    }
    return nullptr;
}

std::shared_ptr<const detail::LoaderEntry> AssetLoaders::find(std::type_index type) const {
    std::shared_lock guard(registry_->lock);
    auto it = registry_->by_type.find(type);
    return it == registry_->by_type.end() ? nullptr : it->second;
}

}  // namespace engine
