#pragma once
// Random-access reader of zip archives: the central directory (ZIP64 included) is read once at
// open into a name index; entries are read whole into memory and checked against their size and
// CRC-32, so damaged data is an error, never garbage.
//
// Methods: stored, deflate, deflate64, bzip2, LZMA, PPMd, XZ and Zstandard. Encrypted entries
// cannot be opened (no password is ever supplied).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::zip {

// What went wrong, so that callers can tell a missing entry from a damaged one.
enum class ZipErrorKind : std::uint8_t {
    Io,                 // the archive file could not be opened or read
    NotAnArchive,       // no readable end record or central directory
    NotFound,           // no entry of that name
    CannotOpenEntry,    // encrypted entry, damaged local header or entry beyond the file's end
    UnsupportedMethod,  // a compression method this reader does not decode
    Corrupt,            // bad compressed stream, wrong size or CRC-32 mismatch
};

struct ZipError {
    ZipErrorKind kind;
    std::string message;  // human-readable, names the entry where there is one
};

// A value or a ZipError.
template <class T>
class [[nodiscard]] ZipResult {
public:
    ZipResult(T value) : v_(std::move(value)) {}         // NOLINT: implicit by design
    ZipResult(ZipError error) : v_(std::move(error)) {}  // NOLINT: implicit by design

    // True when a value is held.
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // The value; only when ok().
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    // The error; only when !ok().
    const ZipError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, ZipError> v_;
};

// Compression method numbers as stored in the archive.
namespace method {
inline constexpr std::uint16_t stored = 0;
inline constexpr std::uint16_t deflate = 8;
inline constexpr std::uint16_t deflate64 = 9;
inline constexpr std::uint16_t bzip2 = 12;
inline constexpr std::uint16_t lzma = 14;
inline constexpr std::uint16_t zstd = 93;
inline constexpr std::uint16_t xz = 95;
inline constexpr std::uint16_t ppmd = 98;
}  // namespace method

// One central-directory record, with ZIP64 values already applied.
struct ZipEntry {
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;  // general-purpose bits
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t local_header_offset = 0;

    // True when the entry is encrypted (traditional or strong encryption).
    bool encrypted() const { return (flags & 0x0041u) != 0; }
};

// An open archive. Lookups use the index built at open and need no lock; reads of entries are
// serialised by one internal lock held for the whole read (lookup, seek, decompression, copy),
// so one archive may be read from any number of threads.
class ZipArchive {
public:
    // Largest entry read into memory; bigger ones are refused as CannotOpenEntry.
    static constexpr std::uint64_t max_entry_size = std::uint64_t{1} << 30;

    // Opens the file read-only and reads its central directory. Errors: Io, NotAnArchive.
    static ZipResult<ZipArchive> open(const std::filesystem::path& path);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    // Every entry in central-directory order.
    std::span<const ZipEntry> entries() const;
    // The entry stored under exactly this name (the last one if a name repeats), or nullptr.
    const ZipEntry* find(std::string_view name) const;
    // Reads and decompresses the named entry whole; checks size and CRC-32.
    // Errors: NotFound, CannotOpenEntry, UnsupportedMethod, Corrupt, Io.
    ZipResult<std::vector<std::uint8_t>> read(std::string_view name) const;

private:
    struct Impl;
    explicit ZipArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::zip
