#pragma once
// The zip asset source: every asset path P is read from the archive entry "assets/" + P.

#include <engine/assets/asset_reader.hpp>
#include <engine/zip/zip_archive.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace client {

class ZipFileAssetReader final : public engine::AssetReader {
public:
    // Opens the archive read-only and reads its index. Errors: "Failed to read asset for path
    // <path>" when the file cannot be opened or is no regular file (a folder, a FIFO, a device),
    // "Failed to open zip file" when it is no zip archive.
    static std::variant<std::unique_ptr<ZipFileAssetReader>, std::string> open(const std::string& path);

    // The whole entry "assets/" + path; not found (carrying the entry name) when it is missing or
    // cannot be opened; an input/output error when its data is damaged.
    engine::AssetReaderResult<std::vector<std::uint8_t>> read(const std::string& path) override;
    // Always not found, carrying `path`: the archive offers no metadata files.
    engine::AssetReaderResult<std::vector<std::uint8_t>> read_meta(const std::string& path) override;
    // Always "Directories are not supported in ZipFileAssetReader".
    engine::AssetReaderResult<std::vector<std::string>> read_directory(const std::string& path) override;
    // Always false.
    engine::AssetReaderResult<bool> is_directory(const std::string& path) override;
    // The uncompressed size of the entry "assets/" + path, from the archive's index.
    std::optional<std::uint64_t> byte_size(const std::string& path) override;

    explicit ZipFileAssetReader(std::shared_ptr<const engine::zip::ZipArchive> archive)
        : archive_(std::move(archive)) {}

private:
    // Reads are serialised by the archive's own lock.
    std::shared_ptr<const engine::zip::ZipArchive> archive_;
};

// A reader factory over the archive at `assets_path` (as configured, relative paths against the
// working directory). Each call opens the archive anew; a failure stops the client (status 101).
engine::AssetReaderFactory open_zip_asset_reader(std::string assets_path);

}  // namespace client
