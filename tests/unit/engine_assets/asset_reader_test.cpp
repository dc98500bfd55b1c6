#include "engine/assets/asset_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace {

using engine::AssetReaderError;
using engine::FileAssetReader;
using Kind = engine::AssetReaderError::Kind;

class FileAssetReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = base_.path() / "root";
        std::filesystem::create_directories(root_ / "fonts");
        write("fonts/a.ttf", "font bytes");
        write("fonts/b.ttf", "");
        write("fonts/a.ttf.meta", "(meta)");
        write("../outside.txt", "secret");
        // Names that are not regular files: reading them must neither block nor pass for a file.
        std::filesystem::create_directories(root_ / "special");
        ::mkfifo((root_ / "special/pipe.ttf").c_str(), 0600);
        std::filesystem::create_symlink("/dev/zero", root_ / "special/zero.ttf");
    }
    void write(const std::string& rel, const std::string& content) {
        std::ofstream(root_ / rel, std::ios::binary) << content;
    }
    test_support::TempDir base_;
    std::filesystem::path root_;
};

TEST_F(FileAssetReaderTest, ReadsWholeFilesAndReportsErrorsByKind) {
    FileAssetReader reader(root_);
    struct Case {
        std::string path;
        std::variant<std::string, AssetReaderError> expected;
    };
    const Case cases[] = {
        {"fonts/a.ttf", std::string("font bytes")},
        {"fonts/b.ttf", std::string()},
        {"fonts/missing.ttf", AssetReaderError::not_found("fonts/missing.ttf")},
        {"../outside.txt", AssetReaderError::not_found("../outside.txt")},
        {"fonts/../../outside.txt", AssetReaderError::not_found("fonts/../../outside.txt")},
        {"/etc/hostname", AssetReaderError::not_found("/etc/hostname")},
        {"fonts", AssetReaderError::io("fonts: is a directory")},
        {"special/pipe.ttf", AssetReaderError::io("special/pipe.ttf: not a regular file")},
        {"special/zero.ttf", AssetReaderError::io("special/zero.ttf: not a regular file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto got = reader.read(c.path);
        if (auto* text = std::get_if<std::string>(&c.expected)) {
            ASSERT_EQ(got.index(), 0u) << std::get<1>(got).to_string();
            EXPECT_EQ(std::string(std::get<0>(got).begin(), std::get<0>(got).end()), *text);
        } else {
            ASSERT_EQ(got.index(), 1u);
            EXPECT_EQ(std::get<1>(got).kind, std::get<1>(c.expected).kind);
            EXPECT_EQ(std::get<1>(got).detail, std::get<1>(c.expected).detail);
        }
    }
}

TEST_F(FileAssetReaderTest, MetadataDirectoriesAndErrorTexts) {
    FileAssetReader reader(root_);
    auto meta = reader.read_meta("fonts/a.ttf");
    ASSERT_EQ(meta.index(), 0u);
    EXPECT_EQ(std::get<0>(meta).size(), 6u);
    auto no_meta = reader.read_meta("fonts/b.ttf");
    ASSERT_EQ(no_meta.index(), 1u);
    EXPECT_EQ(std::get<1>(no_meta).to_string(), "path not found: fonts/b.ttf.meta");

    auto listing = reader.read_directory("fonts");
    ASSERT_EQ(listing.index(), 0u);
    EXPECT_EQ(std::get<0>(listing), (std::vector<std::string>{"fonts/a.ttf", "fonts/a.ttf.meta", "fonts/b.ttf"}));
    EXPECT_EQ(std::get<1>(reader.read_directory("audio")).kind, Kind::NotFound);

    EXPECT_TRUE(std::get<0>(reader.is_directory("fonts")));
    EXPECT_FALSE(std::get<0>(reader.is_directory("fonts/a.ttf")));
    EXPECT_FALSE(std::get<0>(reader.is_directory("..")));
    EXPECT_EQ(AssetReaderError::io("disk on fire").to_string(), "input/output error: disk on fire");
}

TEST_F(FileAssetReaderTest, SizesOnlyRegularFilesUnderTheRoot) {
    FileAssetReader reader(root_);
    const struct {
        const char* path;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {"fonts/a.ttf", 10},
        {"fonts/b.ttf", 0},
        {"fonts/missing.ttf", std::nullopt},
        {"fonts", std::nullopt},
        {"../outside.txt", std::nullopt},
        {"special/pipe.ttf", std::nullopt},
        {"special/zero.ttf", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(reader.byte_size(c.path), c.size) << c.path;
}

}  // namespace
