// Zip archive reader. Opening: 1. find the end record in the file's tail, 2. follow the ZIP64
// locator when present, 3. read every central-directory record (applying ZIP64 extra fields)
// into the entry list and the name index. Reading an entry: 1. look it up, 2. refuse encrypted
// or oversized entries, 3. read the local header to find the data, 4. read the stored bytes,
// 5. decompress to exactly the declared size, 6. compare the CRC-32.
#include "engine/zip/zip_archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "decompress.hpp"

namespace engine::zip {
namespace {

constexpr std::uint32_t kEndSig = 0x06054B50;
constexpr std::uint32_t kEnd64Sig = 0x06064B50;
constexpr std::uint32_t kLocator64Sig = 0x07064B50;
constexpr std::uint32_t kCentralSig = 0x02014B50;
constexpr std::uint32_t kLocalSig = 0x04034B50;
constexpr std::size_t kEndSize = 22, kLocatorSize = 20, kEnd64Size = 56, kCentralSize = 46, kLocalSize = 30;

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{le16(p)} | std::uint32_t{le16(p + 2)} << 16;
}
std::uint64_t le64(const std::uint8_t* p) {
    return std::uint64_t{le32(p)} | std::uint64_t{le32(p + 4)} << 32;
}

ZipError error(ZipErrorKind kind, std::string message) {
    return ZipError{kind, std::move(message)};
}

// A read-only file descriptor with positioned reads.
class File {
public:
    File() = default;
    explicit File(int fd) : fd_(fd) {}
    File(File&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    File& operator=(File&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

    // Reads exactly out.size() bytes at offset; false on a short read or an error.
    bool read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
        std::size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_ = -1;
};

// Replaces 0xFFFF... placeholders by the values of the ZIP64 extra field (id 1), which holds
// only the placeholder fields, in this order.
bool apply_zip64(ZipEntry& e, std::span<const std::uint8_t> extra, bool offset_placeholder) {
    bool usize = e.uncompressed_size == 0xFFFFFFFFu, csize = e.compressed_size == 0xFFFFFFFFu;
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        std::uint16_t id = le16(&extra[pos]), len = le16(&extra[pos + 2]);
        if (pos + 4 + len > extra.size()) return false;
        if (id == 1) {
            const std::uint8_t* p = &extra[pos + 4];
            std::size_t need = 8 * (usize + csize + offset_placeholder);
            if (len < need) return false;
            if (usize) e.uncompressed_size = le64(p), p += 8;
            if (csize) e.compressed_size = le64(p), p += 8;
            if (offset_placeholder) e.local_header_offset = le64(p);
            return true;
        }
        pos += 4 + len;
    }
    return !(usize || csize || offset_placeholder);
}

}  // namespace

struct ZipArchive::Impl {
    std::string path;
    File file;
    std::uint64_t file_size = 0;
    std::vector<ZipEntry> entries;
    std::unordered_map<std::string_view, std::size_t> index;
    mutable std::mutex lock;
};

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipResult<ZipArchive> ZipArchive::open(const std::filesystem::path& path) {
    auto impl = std::make_unique<Impl>();
    impl->path = path.string();
    // Non-blocking, so that a FIFO or device under the name is refused below instead of waiting
    // for a writer; it changes nothing for the regular file that is then read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return error(ZipErrorKind::Io, impl->path + ": " + std::strerror(errno));
    impl->file = File(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return error(ZipErrorKind::Io, impl->path + ": not a regular file");
    }
    impl->file_size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t size = impl->file_size;
    auto not_zip = [&](const char* why) {
        return error(ZipErrorKind::NotAnArchive, impl->path + ": not a zip archive (" + why + ")");
    };

    // 1. The end record sits in the last 22 + 65535 bytes (it may be followed by a comment).
    if (size < kEndSize) return not_zip("too short");
    std::uint64_t tail_start = size > kEndSize + 0xFFFF ? size - kEndSize - 0xFFFF : 0;
    std::vector<std::uint8_t> tail(size - tail_start);
    if (!impl->file.read_at(tail_start, tail)) return error(ZipErrorKind::Io, impl->path + ": read error");
    std::optional<std::size_t> end_pos;
    for (std::size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
        if (le32(&tail[i]) == kEndSig && i + kEndSize + le16(&tail[i + 20]) == tail.size()) {
            end_pos = i;
            break;
        }
    }
    if (!end_pos) return not_zip("no end record");
    const std::uint8_t* end = &tail[*end_pos];
    std::uint64_t count = le16(end + 10), cd_size = le32(end + 12), cd_offset = le32(end + 16);
    const std::uint64_t end_offset = tail_start + *end_pos;

    // 2. ZIP64 end record, found through the locator just before the end record.
    if (end_offset >= kLocatorSize) {
        std::uint8_t loc[kLocatorSize];
        if (!impl->file.read_at(end_offset - kLocatorSize, loc)) return not_zip("unreadable locator");
        if (le32(loc) == kLocator64Sig) {
            std::uint64_t rec_offset = le64(loc + 8);
            std::uint8_t rec[kEnd64Size];
            if (rec_offset + kEnd64Size > end_offset || !impl->file.read_at(rec_offset, rec) ||
                le32(rec) != kEnd64Sig) {
                return not_zip("bad ZIP64 end record");
            }
            count = le64(rec + 32);
            cd_size = le64(rec + 40);
            cd_offset = le64(rec + 48);
        }
    }
    if (cd_offset > end_offset || cd_size > end_offset - cd_offset) {
        return not_zip("central directory outside the file");
    }
    if (count > cd_size / kCentralSize) return not_zip("entry count larger than the directory");

    // 3. Central directory records.
    std::vector<std::uint8_t> cd(cd_size);
    if (!impl->file.read_at(cd_offset, cd)) return error(ZipErrorKind::Io, impl->path + ": read error");
    impl->entries.reserve(count);
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (pos + kCentralSize > cd.size() || le32(&cd[pos]) != kCentralSig) {
            return not_zip("damaged central directory");
        }
        const std::uint8_t* r = &cd[pos];
        std::size_t name_len = le16(r + 28), extra_len = le16(r + 30), comment_len = le16(r + 32);
        if (pos + kCentralSize + name_len + extra_len + comment_len > cd.size()) {
            return not_zip("damaged central directory");
        }
        ZipEntry e;
        e.flags = le16(r + 8);
        e.method = le16(r + 10);
        e.crc32 = le32(r + 16);
        e.compressed_size = le32(r + 20);
        e.uncompressed_size = le32(r + 24);
        e.local_header_offset = le32(r + 42);
        e.name.assign(reinterpret_cast<const char*>(r + kCentralSize), name_len);
        std::span<const std::uint8_t> extra(r + kCentralSize + name_len, extra_len);
        if (!apply_zip64(e, extra, e.local_header_offset == 0xFFFFFFFFu)) {
            return not_zip("damaged ZIP64 extra field");
        }
        impl->entries.push_back(std::move(e));
        pos += kCentralSize + name_len + extra_len + comment_len;
    }
    for (std::size_t i = 0; i < impl->entries.size(); ++i) {
        impl->index[impl->entries[i].name] = i;
    }
    return ZipArchive(std::move(impl));
}

std::span<const ZipEntry> ZipArchive::entries() const {
    return impl_->entries;
}

const ZipEntry* ZipArchive::find(std::string_view name) const {
    auto it = impl_->index.find(name);
    return it == impl_->index.end() ? nullptr : &impl_->entries[it->second];
}

ZipResult<std::vector<std::uint8_t>> ZipArchive::read(std::string_view name) const {
    std::lock_guard guard(impl_->lock);
    // 1. Look up.
    const ZipEntry* e = find(name);
    const std::string quoted = "entry \"" + std::string(name) + "\"";
    if (e == nullptr) return error(ZipErrorKind::NotFound, quoted + " not found");
    // 2. Refuse what cannot be read.
    if (e->encrypted()) return error(ZipErrorKind::CannotOpenEntry, "cannot open entry " + quoted + ": encrypted");
    if (e->uncompressed_size > max_entry_size || e->compressed_size > max_entry_size) {
        return error(ZipErrorKind::CannotOpenEntry, "cannot open entry " + quoted + ": too large");
    }
    // 3. Local header: its name and extra lengths place the data.
    std::uint8_t local[kLocalSize];
    if (e->local_header_offset + kLocalSize > impl_->file_size || !impl_->file.read_at(e->local_header_offset, local) ||
        le32(local) != kLocalSig) {
        return error(ZipErrorKind::CannotOpenEntry, "cannot open entry " + quoted + ": bad local header");
    }
    std::uint64_t data_offset = e->local_header_offset + kLocalSize + le16(local + 26) + le16(local + 28);
    if (data_offset > impl_->file_size || e->compressed_size > impl_->file_size - data_offset) {
        return error(ZipErrorKind::CannotOpenEntry,
                     "cannot open entry " + quoted + ": data beyond the end of the archive");
    }
    // 4. Stored bytes.
    std::vector<std::uint8_t> raw(e->compressed_size);
    if (!impl_->file.read_at(data_offset, raw)) {
        return error(ZipErrorKind::Io, "cannot read " + quoted + ": " + std::strerror(errno));
    }
    // 5. Decompress.
    detail::Inflated out = detail::decompress(e->method, e->flags, e->crc32, raw, e->uncompressed_size);
    if (out.unsupported) return error(ZipErrorKind::UnsupportedMethod, out.error + " in " + quoted);
    if (!out.error.empty()) return error(ZipErrorKind::Corrupt, out.error + " in " + quoted);
    // 6. Checksum.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::size_t off = 0; off < out.bytes.size(); off += 1u << 30) {
        auto n = static_cast<uInt>(std::min<std::size_t>(out.bytes.size() - off, 1u << 30));
        crc = crc32(crc, out.bytes.data() + off, n);
    }
    if (static_cast<std::uint32_t>(crc) != e->crc32) {
        return error(ZipErrorKind::Corrupt, "CRC-32 mismatch in " + quoted);
    }
    return std::move(out.bytes);
}

}  // namespace engine::zip
