// The zip asset source over small archives written by the test.

#include "assets/zip_asset_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "support/temp_dir.hpp"
#include "support/zip_writer.hpp"

namespace {

using client::ZipFileAssetReader;
using engine::AssetReaderError;

std::string text_of(const engine::AssetReaderResult<std::vector<std::uint8_t>>& result) {
    const auto& bytes = std::get<std::vector<std::uint8_t>>(result);
    return std::string(bytes.begin(), bytes.end());
}

AssetReaderError error_of(const engine::AssetReaderResult<std::vector<std::uint8_t>>& result) {
    EXPECT_TRUE(std::holds_alternative<AssetReaderError>(result));
    return std::holds_alternative<AssetReaderError>(result) ? std::get<AssetReaderError>(result)
                                                            : AssetReaderError::io("");
}

class ZipReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        archive = dir.path() / "assets.zip";
        test_support::write_zip(archive, {
                                             {"assets/themes/default.json", "{\"theme\": 1}"},
                                             {"themes/top-level.json", "never"},
                                             {"assets/fonts/a.ttf", std::string(5000, 'f')},
                                             {"assets/audio/z.mp3", std::string(20000, 'z') + "end", true},
                                             {"assets/bad.bin", "0123456789"},
                                             {"assets/locked.bin", "secret", false, 0x0001},
                                             {"assets/imploded.bin", "packed", false, 0, 6},
                                         });
        // Damage the stored bytes of assets/bad.bin so its CRC-32 no longer matches.
        std::string bytes = test_support::read_file(archive);
        const auto at = bytes.find("0123456789");
        ASSERT_NE(at, std::string::npos);
        bytes[at] = 'X';
        std::ofstream(archive, std::ios::binary) << bytes;

        auto opened = ZipFileAssetReader::open(archive.string());
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ZipFileAssetReader>>(opened));
        reader = std::move(std::get<std::unique_ptr<ZipFileAssetReader>>(opened));
    }

    test_support::TempDir dir;
    std::filesystem::path archive;
    std::unique_ptr<ZipFileAssetReader> reader;
};

TEST_F(ZipReaderTest, AssetPathsLiveUnderTheAssetsPrefix) {
    EXPECT_EQ(text_of(reader->read("themes/default.json")), "{\"theme\": 1}");
    EXPECT_EQ(text_of(reader->read("audio/z.mp3")), std::string(20000, 'z') + "end");  // Zstandard

    struct Case {
        const char* path;
        AssetReaderError::Kind kind;
        const char* detail;
    } cases[] = {
        {"top-level.json", AssetReaderError::Kind::NotFound, "assets/top-level.json"},
        {"themes/top-level.json", AssetReaderError::Kind::NotFound, "assets/themes/top-level.json"},
        {"fonts/Roboto-Light.ttf", AssetReaderError::Kind::NotFound, "assets/fonts/Roboto-Light.ttf"},
        {"Fonts/a.ttf", AssetReaderError::Kind::NotFound, "assets/Fonts/a.ttf"},
        {"fonts/../fonts/a.ttf", AssetReaderError::Kind::NotFound, "assets/fonts/../fonts/a.ttf"},
        {"\xff\xfe.png", AssetReaderError::Kind::NotFound, "\xff\xfe.png"},
        // Entries that exist but cannot be opened count as missing.
        {"locked.bin", AssetReaderError::Kind::NotFound, "assets/locked.bin"},
        {"imploded.bin", AssetReaderError::Kind::NotFound, "assets/imploded.bin"},
    };
    for (const auto& c : cases) {
        const auto error = error_of(reader->read(c.path));
        EXPECT_EQ(error.kind, c.kind) << c.path;
        EXPECT_EQ(error.detail, c.detail) << c.path;
    }
    EXPECT_EQ(error_of(reader->read("bad.bin")).kind, AssetReaderError::Kind::Io);
}

TEST_F(ZipReaderTest, SizesComeFromTheIndexUnderTheAssetsPrefix) {
    EXPECT_EQ(reader->byte_size("fonts/a.ttf"), 5000u);
    EXPECT_EQ(reader->byte_size("audio/z.mp3"), 20003u) << "the size once decompressed";
    EXPECT_EQ(reader->byte_size("top-level.json"), std::nullopt);
    EXPECT_EQ(reader->byte_size("fonts/missing.ttf"), std::nullopt);
}

TEST_F(ZipReaderTest, NoMetadataNoDirectories) {
    const auto meta = error_of(reader->read_meta("fonts/Roboto-Light.ttf"));
    EXPECT_EQ(meta.kind, AssetReaderError::Kind::NotFound);
    EXPECT_EQ(meta.detail, "fonts/Roboto-Light.ttf");
    EXPECT_EQ(std::get<bool>(reader->is_directory("fonts")), false);
    const auto listing = reader->read_directory("fonts");
    ASSERT_TRUE(std::holds_alternative<AssetReaderError>(listing));
    EXPECT_EQ(std::get<AssetReaderError>(listing).kind, AssetReaderError::Kind::Io);
    EXPECT_EQ(std::get<AssetReaderError>(listing).detail, "Directories are not supported in ZipFileAssetReader");
}

TEST_F(ZipReaderTest, ConcurrentReadsAllSucceed) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const auto result = reader->read(t % 2 ? "fonts/a.ttf" : "audio/z.mp3");
                if (std::holds_alternative<std::vector<std::uint8_t>>(result)) ++good;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 100);
}

TEST(ZipReaderOpen, MissingOrNonZipArchive) {
    test_support::TempDir dir;
    const auto missing = (dir.path() / "none.zip").string();
    auto opened = ZipFileAssetReader::open(missing);
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_EQ(std::get<std::string>(opened), "Failed to read asset for path " + missing);

    // Anything but a regular file is refused without waiting on it.
    const auto fifo = (dir.path() / "pipe.zip").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(dir.path() / "folder.zip");
    for (const std::string& odd : {fifo, (dir.path() / "folder.zip").string(), std::string("/dev/null")}) {
        opened = ZipFileAssetReader::open(odd);
        ASSERT_TRUE(std::holds_alternative<std::string>(opened)) << odd;
        EXPECT_EQ(std::get<std::string>(opened), "Failed to read asset for path " + odd);
    }

    for (const std::string& junk :
         std::vector<std::string>{"", "not a zip archive at all", std::string("PK\x05\x06", 4)}) {
        const auto path = dir.write("junk.zip", junk);
        opened = ZipFileAssetReader::open(path.string());
        ASSERT_TRUE(std::holds_alternative<std::string>(opened));
        EXPECT_EQ(std::get<std::string>(opened), "Failed to open zip file");
    }
}

TEST(ZipReaderOpenDeathTest, FactoryStopsTheClientWithStatus101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto factory = client::open_zip_asset_reader("/no/such/assets.zip");
    EXPECT_EXIT(factory(), ::testing::ExitedWithCode(101), "Failed to read asset for path /no/such/assets.zip");
}

}  // namespace
