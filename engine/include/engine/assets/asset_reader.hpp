#pragma once
// Asset sources: where the bytes of an asset path come from. Paths are relative to the source's
// root and use "/" between components (for example "textures/nebula.png").

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Why a reader could not answer.
struct AssetReaderError {
    enum class Kind : std::uint8_t {
        NotFound,  // `detail` is the path that was not found
        Io,        // `detail` is the cause (an operating-system or archive error)
    };
    Kind kind;
    std::string detail;

    static AssetReaderError not_found(std::string path) { return {Kind::NotFound, std::move(path)}; }
    static AssetReaderError io(std::string cause) { return {Kind::Io, std::move(cause)}; }
    // "path not found: <path>" or "input/output error: <cause>".
    std::string to_string() const;
};

template <class T>
using AssetReaderResult = std::variant<T, AssetReaderError>;

// Reads asset files from one source. Implementations must allow calls from several loader
// threads at once. The server reads whole files; it asks for no metadata files (every loader
// uses its default settings), so read_meta is only for sources that want to offer them.
class AssetReader {
public:
    virtual ~AssetReader() = default;
    // The complete bytes of the file at `path`.
    virtual AssetReaderResult<std::vector<std::uint8_t>> read(const std::string& path) = 0;
    // The complete bytes of the metadata file of `path`.
    virtual AssetReaderResult<std::vector<std::uint8_t>> read_meta(const std::string& path) = 0;
    // The paths of the entries of the directory `path`.
    virtual AssetReaderResult<std::vector<std::string>> read_directory(const std::string& path) = 0;
    // Whether `path` names a directory.
    virtual AssetReaderResult<bool> is_directory(const std::string& path) = 0;
    // The size in bytes of the file at `path` when the source knows it cheaply (without reading the
    // file); nothing otherwise. Only a hint, for ordering loads.
    virtual std::optional<std::uint64_t> byte_size(const std::string& path) {
        (void)path;
        return std::nullopt;
    }
};

// Makes the reader of a source; called once when the asset system is set up.
using AssetReaderFactory = std::function<std::unique_ptr<AssetReader>()>;

// The folder source: files under a root folder. Metadata files sit beside their asset with
// ".meta" appended. Paths that would leave the root (absolute, or with ".." components) are
// reported as not found; names that are not regular files (directories, FIFOs, devices) are read
// as input/output errors.
class FileAssetReader final : public AssetReader {
public:
    explicit FileAssetReader(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }

    AssetReaderResult<std::vector<std::uint8_t>> read(const std::string& path) override;
    AssetReaderResult<std::vector<std::uint8_t>> read_meta(const std::string& path) override;
    AssetReaderResult<std::vector<std::string>> read_directory(const std::string& path) override;
    AssetReaderResult<bool> is_directory(const std::string& path) override;
    // The size of a regular file under the root; nothing for anything else.
    std::optional<std::uint64_t> byte_size(const std::string& path) override;

private:
    // The file system path of an asset path, or nothing when it would leave the root.
    std::optional<std::filesystem::path> resolve(const std::string& path) const;
    std::filesystem::path root_;
};

}  // namespace engine
