#include "engine/assets/asset_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace engine {

std::string AssetReaderError::to_string() const {
    return kind == Kind::NotFound ? "path not found: " + detail : "input/output error: " + detail;
}

FileAssetReader::FileAssetReader(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::filesystem::path> FileAssetReader::resolve(const std::string& path) const {
    std::filesystem::path rel(path);
    if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
    }
    return root_ / rel;
}

namespace {

AssetReaderResult<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file,
                                                       const std::string& asset_path) {
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return AssetReaderError::not_found(asset_path);
    if (std::filesystem::is_directory(status)) {
        return AssetReaderError::io(asset_path + ": is a directory");
    }
    // A FIFO would block the loader thread (and the shutdown that joins it); a device has no end.
    if (!std::filesystem::is_regular_file(status)) {
        return AssetReaderError::io(asset_path + ": not a regular file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return AssetReaderError::io(asset_path + ": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) bytes.resize(static_cast<std::size_t>(size));
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        return AssetReaderError::io(asset_path + ": read failed");
    }
    return bytes;
}

}  // namespace

AssetReaderResult<std::vector<std::uint8_t>> FileAssetReader::read(const std::string& path) {
    auto file = resolve(path);
    if (!file) return AssetReaderError::not_found(path);
    return read_file(*file, path);
}

AssetReaderResult<std::vector<std::uint8_t>> FileAssetReader::read_meta(const std::string& path) {
    auto file = resolve(path);
    if (!file) return AssetReaderError::not_found(path);
    file->concat(".meta");
    return read_file(*file, path + ".meta");
}

AssetReaderResult<std::vector<std::string>> FileAssetReader::read_directory(const std::string& path) {
    auto dir = resolve(path);
    std::error_code ec;
    if (!dir || !std::filesystem::is_directory(*dir, ec)) return AssetReaderError::not_found(path);
    std::vector<std::string> out;
    for (auto it = std::filesystem::directory_iterator(*dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        out.push_back(path.empty() ? name : path + "/" + name);
    }
    if (ec) return AssetReaderError::io(path + ": " + ec.message());
    std::sort(out.begin(), out.end());
    return out;
}

AssetReaderResult<bool> FileAssetReader::is_directory(const std::string& path) {
    auto dir = resolve(path);
    std::error_code ec;
    return dir && std::filesystem::is_directory(*dir, ec);
}

std::optional<std::uint64_t> FileAssetReader::byte_size(const std::string& path) {
    auto file = resolve(path);
    if (!file) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(*file, ec);
    if (ec) return std::nullopt;
    return size;
}

}  // namespace engine
