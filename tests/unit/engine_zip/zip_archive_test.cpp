#include "engine/zip/zip_archive.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using engine::zip::ZipArchive;
using engine::zip::ZipErrorKind;

const std::filesystem::path kDir = KELVA_ZIP_FIXTURES;

std::vector<std::uint8_t> payload() {
    std::ifstream in(kDir / "payload.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

ZipArchive open_fixture(const std::string& file) {
    auto archive = ZipArchive::open(kDir / file);
    EXPECT_TRUE(archive.ok()) << file << ": " << (archive.ok() ? "" : archive.error().message);
    return std::move(archive).value();
}

struct Readable {
    const char* archive;
    const char* entry;
    std::uint16_t method;
};

// Every method, each written by a different tool, plus data descriptors and ZIP64.
const Readable kReadable[] = {
    {"python.zip", "stored.txt", 0},
    {"python.zip", "deflate.txt", 8},
    {"python.zip", "bzip2.txt", 12},
    {"python.zip", "lzma.txt", 14},
    {"python.zip", "dir/nested.txt", 8},
    {"7z_deflate64.zip", "payload.txt", 9},
    {"7z_ppmd.zip", "payload.txt", 98},
    {"7z_xz.zip", "payload.txt", 95},
    {"7z_lzma.zip", "payload.txt", 14},
    {"7z_lzma_no_eos.zip", "payload.txt", 14},
    {"7z_bzip2.zip", "payload.txt", 12},
    {"7z_deflate.zip", "payload.txt", 8},
    {"zip_deflate.zip", "payload.txt", 8},
    {"zstd.zip", "zstd.txt", 93},
    {"descriptor.zip", "stored.txt", 0},
    {"descriptor.zip", "deflate.txt", 8},
    {"zip64.zip", "first.txt", 8},
    {"zip64.zip", "second.txt", 0},
    {"lzma_big_dict.zip", "payload.txt", 14},
    {"lzma_no_eos_big_dict.zip", "payload.txt", 14},
    {"xz_64m.zip", "xz.txt", 95},
};

TEST(ZipArchive, ReadsEveryMethodToTheOriginalBytes) {
    const auto expected = payload();
    ASSERT_GT(expected.size(), 40000u);
    for (const auto& c : kReadable) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.entry);
        ZipArchive archive = open_fixture(c.archive);
        const auto* entry = archive.find(c.entry);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->method, c.method);
        EXPECT_EQ(entry->uncompressed_size, expected.size());
        auto bytes = archive.read(c.entry);
        ASSERT_TRUE(bytes.ok()) << bytes.error().message;
        EXPECT_TRUE(bytes.value() == expected);
    }
}

TEST(ZipArchive, LargeEntriesDecodeThroughBufferGrowth) {
    // 3 MiB compressed far below a sixteenth: decoding outgrows the first buffer several times.
    std::ifstream in(kDir / "big.bin", std::ios::binary);
    const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(expected.size(), 3u << 20);
    for (const char* method : {"deflate64", "ppmd", "xz", "lzma", "bzip2", "deflate", "zstd"}) {
        SCOPED_TRACE(method);
        ZipArchive archive = open_fixture(std::string("big_") + method + ".zip");
        const auto* entry = archive.find("payload.txt");
        ASSERT_NE(entry, nullptr);
        EXPECT_LT(entry->compressed_size * 16, entry->uncompressed_size);
        auto bytes = archive.read("payload.txt");
        ASSERT_TRUE(bytes.ok()) << bytes.error().message;
        EXPECT_TRUE(bytes.value() == expected);
    }
}

TEST(ZipArchive, FlippedByteInAnyMethodIsAnError) {
    for (const auto& c : kReadable) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.entry);
        ZipArchive archive = open_fixture(std::string(c.archive) + ".flipped");
        auto bytes = archive.read(c.entry);
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().kind, ZipErrorKind::Corrupt) << bytes.error().message;
        EXPECT_NE(bytes.error().message.find(c.entry), std::string::npos) << bytes.error().message;
    }
}

TEST(ZipArchive, UnreadableEntriesFailWithTheirKind) {
    struct Case {
        const char* archive;
        const char* entry;
        ZipErrorKind kind;
        const char* message_part;
    };
    const Case cases[] = {
        {"bad_crc.zip", "bad.txt", ZipErrorKind::Corrupt, "CRC-32 mismatch"},
        {"bad_size.zip", "bad.txt", ZipErrorKind::Corrupt, "does not match"},
        {"short_size.zip", "short.txt", ZipErrorKind::Corrupt, "does not match"},
        {"implode.zip", "imploded.txt", ZipErrorKind::UnsupportedMethod, "unsupported compression method 6"},
        {"zipcrypto.zip", "payload.txt", ZipErrorKind::CannotOpenEntry, "cannot open entry"},
        {"aes.zip", "payload.txt", ZipErrorKind::CannotOpenEntry, "cannot open entry"},
        {"python.zip", "missing.txt", ZipErrorKind::NotFound, "missing.txt"},
        {"xz_1536m.zip", "xz.txt", ZipErrorKind::Corrupt, "XZ stream needs too much memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.entry);
        ZipArchive archive = open_fixture(c.archive);
        auto bytes = archive.read(c.entry);
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().kind, c.kind);
        EXPECT_NE(bytes.error().message.find(c.message_part), std::string::npos) << bytes.error().message;
    }
}

long peak_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ZipArchive, FalseSizeClaimsFailWithoutAllocatingWhatTheyClaim) {
    // Every entry claims just under 1 GiB while its data holds 48 KiB: the read fails as corrupt,
    // and the memory used follows the data, not the claim.
    const long before = peak_rss_kib();
    for (const auto& c : kReadable) {
        if (std::string(c.archive) == "zip64.zip") continue;
        SCOPED_TRACE(std::string(c.archive) + " " + c.entry);
        ZipArchive archive = open_fixture(std::string(c.archive) + ".oversized");
        ASSERT_NE(archive.find(c.entry), nullptr);
        ASSERT_EQ(archive.find(c.entry)->uncompressed_size, (std::uint64_t{1} << 30) - 1);
        auto bytes = archive.read(c.entry);
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().kind, ZipErrorKind::Corrupt) << bytes.error().message;
        // Well under the claim; the margin covers the sanitizers' shadow of the LZMA dictionaries,
        // which may be as large as the claimed size but stay untouched.
        EXPECT_LT(peak_rss_kib() - before, 256 * 1024) << "peak memory grew by more than 256 MiB";
    }
}

TEST(ZipArchive, OpenRejectsWhatIsNotAnArchive) {
    const std::pair<const char*, ZipErrorKind> cases[] = {
        {"no_such_file.zip", ZipErrorKind::Io},        {"", ZipErrorKind::Io},  // the fixture folder itself
        {"not_a_zip.zip", ZipErrorKind::NotAnArchive}, {"truncated.zip", ZipErrorKind::NotAnArchive},
        {"payload.bin", ZipErrorKind::NotAnArchive},   {"fifo.zip", ZipErrorKind::Io},
    };
    for (const auto& [file, kind] : cases) {
        SCOPED_TRACE(file);
        auto archive = ZipArchive::open(kDir / file);
        ASSERT_FALSE(archive.ok());
        EXPECT_EQ(archive.error().kind, kind) << archive.error().message;
    }
}

TEST(ZipArchive, IndexKeepsDirectoryOrderAndMatchesNamesExactly) {
    ZipArchive archive = open_fixture("python.zip");
    std::vector<std::string> names;
    for (const auto& e : archive.entries()) names.push_back(e.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"stored.txt", "deflate.txt", "bzip2.txt", "lzma.txt", "dir/nested.txt"}));
    for (const char* near_miss :
         {"dir/", "dir", "nested.txt", "DIR/nested.txt", "/dir/nested.txt", "./dir/nested.txt", "stored.txt "}) {
        EXPECT_EQ(archive.find(near_miss), nullptr) << near_miss;
    }
}

TEST(ZipArchive, Zip64ValuesComeFromTheExtraFields) {
    ZipArchive archive = open_fixture("zip64.zip");
    ASSERT_EQ(archive.entries().size(), 2u);
    const auto& second = archive.entries()[1];
    EXPECT_EQ(second.uncompressed_size, payload().size());
    EXPECT_EQ(second.compressed_size, second.uncompressed_size);  // stored
    EXPECT_GT(second.local_header_offset, 0u);
}

TEST(ZipArchive, ConcurrentReadsFromManyThreadsAllSucceed) {
    const auto expected = payload();
    ZipArchive archive = open_fixture("python.zip");
    std::atomic<int> good{0}, bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const auto& entry = archive.entries()[(t + i) % archive.entries().size()];
                auto bytes = archive.read(entry.name);
                (bytes.ok() && bytes.value() == expected ? good : bad).fetch_add(1);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 80);
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
