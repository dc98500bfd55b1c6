#include "assets/zip_asset_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fatal.hpp"

namespace client {

namespace {

bool valid_utf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace

std::variant<std::unique_ptr<ZipFileAssetReader>, std::string> ZipFileAssetReader::open(const std::string& path) {
    // The file must open read-only, and be a regular file, before the archive index is read.
    // Opened without blocking: a FIFO or a device would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "Failed to read asset for path " + path;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return "Failed to read asset for path " + path;
    auto archive = engine::zip::ZipArchive::open(path);
    if (!archive) return std::string("Failed to open zip file");
    auto shared = std::make_shared<const engine::zip::ZipArchive>(std::move(archive).value());
    return std::make_unique<ZipFileAssetReader>(std::move(shared));
}

engine::AssetReaderResult<std::vector<std::uint8_t>> ZipFileAssetReader::read(const std::string& path) {
    if (!valid_utf8(path)) return engine::AssetReaderError::not_found(path);
    const std::string entry = "assets/" + path;
    auto data = archive_->read(entry);
    if (data) return std::move(data).value();
    using engine::zip::ZipErrorKind;
    switch (data.error().kind) {
        case ZipErrorKind::NotFound:
        case ZipErrorKind::CannotOpenEntry:
        case ZipErrorKind::UnsupportedMethod:
            return engine::AssetReaderError::not_found(entry);
        default:
            return engine::AssetReaderError::io(data.error().message);
    }
}

engine::AssetReaderResult<std::vector<std::uint8_t>> ZipFileAssetReader::read_meta(const std::string& path) {
    return engine::AssetReaderError::not_found(path);
}

engine::AssetReaderResult<std::vector<std::string>> ZipFileAssetReader::read_directory(const std::string&) {
    return engine::AssetReaderError::io("Directories are not supported in ZipFileAssetReader");
}

engine::AssetReaderResult<bool> ZipFileAssetReader::is_directory(const std::string&) {
    return false;
}

std::optional<std::uint64_t> ZipFileAssetReader::byte_size(const std::string& path) {
    const auto* entry = archive_->find("assets/" + path);
    if (entry == nullptr) return std::nullopt;
    return entry->uncompressed_size;
}

engine::AssetReaderFactory open_zip_asset_reader(std::string assets_path) {
    return [path = std::move(assets_path)]() -> std::unique_ptr<engine::AssetReader> {
        auto opened = ZipFileAssetReader::open(path);
        if (auto* error = std::get_if<std::string>(&opened)) fatal(*error);
        return std::move(std::get<std::unique_ptr<ZipFileAssetReader>>(opened));
    };
}

}  // namespace client
