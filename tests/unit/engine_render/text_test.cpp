#include "engine/render/text.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/app.hpp"
#include "engine/core/asset.hpp"
#include "engine/render/font.hpp"
#include "engine/render/glyph_atlas.hpp"
#include "engine/render/render_plugin.hpp"
#include "support/headless_app.hpp"

namespace {

std::vector<std::uint8_t> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto r = engine::Font::from_bytes(read_file(KELVA_TEST_FONT));
        ASSERT_TRUE(std::holds_alternative<engine::Font>(r));
        font_ = new engine::Font(std::move(std::get<engine::Font>(r)));
    }
    static void TearDownTestSuite() { delete font_; }
    static engine::Font* font_;
};
engine::Font* TextTest::font_ = nullptr;

TEST(Font, InvalidBytesFailWithReason) {
    for (const auto& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(64, 0xAB)}) {
        auto r = engine::Font::from_bytes(bytes);
        ASSERT_TRUE(std::holds_alternative<engine::FontError>(r));
        EXPECT_FALSE(std::get<engine::FontError>(r).reason.empty());
    }
}

TEST_F(TextTest, FontReportsNameMetricsAndScalesLinearly) {
    EXPECT_EQ(font_->family_name(), "Roboto");
    const auto g = font_->glyph_index(U'A');
    EXPECT_NE(g, 0u);
    EXPECT_EQ(font_->glyph_index(U'\U0001F600'), 0u);
    EXPECT_NEAR(font_->advance(g, 32.0f), 2.0f * font_->advance(g, 16.0f), 1e-4f);
    const auto m = font_->metrics(20.0f);
    EXPECT_GT(m.ascent, 10.0f);
    EXPECT_GT(m.descent, 2.0f);
    const auto bm = font_->rasterize(g, 20.0f);
    EXPECT_GT(bm.width, 5u);
    EXPECT_GT(bm.top, 10);
    EXPECT_EQ(bm.coverage.size(), std::size_t{bm.width} * bm.height);
}

TEST_F(TextTest, MeasureIsSumOfAdvancesAndLineHeight) {
    engine::TextStyle style{.size = 20.0f};
    const auto size = engine::measure_text(*font_, "Hi", style);
    const float expected =
        font_->advance(font_->glyph_index(U'H'), 20.0f) + font_->advance(font_->glyph_index(U'i'), 20.0f);
    EXPECT_NEAR(size.x, expected, 1e-3f);
    EXPECT_FLOAT_EQ(size.y, 24.0f);
    // Spaces at the end of a text take room ("FPS: " beside its value); an empty text is one empty line.
    const float space = font_->advance(font_->glyph_index(U' '), 20.0f);
    EXPECT_NEAR(engine::measure_text(*font_, "Hi  ", style).x, expected + 2.0f * space, 1e-3f);
    EXPECT_EQ(engine::measure_text(*font_, "", style), (engine::Vec2{0.0f, 24.0f}));
    // The spaces at a wrap break take none.
    style.wrap_width = expected + space;
    const auto wrapped = engine::layout_text(*font_, "Hi    Hi", style);
    EXPECT_EQ(wrapped.line_count, 2u);
    EXPECT_NEAR(wrapped.size.x, expected, 1e-3f);
}

TEST_F(TextTest, WrapsAtWordsAndAMeasuredWidthDoesNotRewrap) {
    engine::TextStyle style{.size = 16.0f};
    const std::string text = "alpha beta gamma";
    const auto one_line = engine::layout_text(*font_, text, style);
    EXPECT_EQ(one_line.line_count, 1u);
    style.wrap_width = one_line.size.x;
    EXPECT_EQ(engine::layout_text(*font_, text, style).line_count, 1u);

    style.wrap_width = engine::measure_text(*font_, "alpha beta", engine::TextStyle{.size = 16.0f}).x;
    const auto two = engine::layout_text(*font_, text, style);
    EXPECT_EQ(two.line_count, 2u);
    EXPECT_FLOAT_EQ(two.size.y, 2.0f * 16.0f * 1.2f);
    // "gamma" starts the second line at x = 0.
    const auto g = std::find_if(two.glyphs.begin(), two.glyphs.end(), [](auto& pg) { return pg.line == 1; });
    ASSERT_NE(g, two.glyphs.end());
    EXPECT_EQ(g->byte_offset, 11u);
    EXPECT_FLOAT_EQ(g->pen.x, 0.0f);
    EXPECT_NEAR(g->pen.y - two.glyphs.front().pen.y, 16.0f * 1.2f, 1e-4f);
}

TEST_F(TextTest, LineBreakModes) {
    struct Case {
        engine::LineBreak mode;
        const char* text;
        std::uint32_t lines;
    };
    const Case cases[] = {
        {engine::LineBreak::WordBoundary, "unbreakableword", 1},  // a long word overflows
        {engine::LineBreak::AnyCharacter, "unbreakableword", 4},
        {engine::LineBreak::NoWrap, "a b c d e f g h i j k", 1},
        {engine::LineBreak::NoWrap, "one\ntwo\nthree", 3},  // newlines always break
    };
    for (const auto& c : cases) {
        engine::TextStyle style{.size = 16.0f, .wrap_width = 30.0f, .line_break = c.mode};
        const auto layout = engine::layout_text(*font_, c.text, style);
        if (c.mode == engine::LineBreak::AnyCharacter) {
            EXPECT_GE(layout.line_count, c.lines) << c.text;
            EXPECT_LE(layout.size.x, 30.01f);
        } else {
            EXPECT_EQ(layout.line_count, c.lines) << c.text;
        }
    }
}

TEST_F(TextTest, JustifyPlacesShortLinesInTheWidestLine) {
    struct Case {
        engine::JustifyText justify;
        float factor;
    };
    for (const auto& c : {Case{engine::JustifyText::Left, 0.0f}, Case{engine::JustifyText::Center, 0.5f},
                          Case{engine::JustifyText::Right, 1.0f}}) {
        engine::TextStyle style{.size = 16.0f, .justify = c.justify};
        const auto layout = engine::layout_text(*font_, "wide wide line\nx", style);
        const float x_width = font_->advance(font_->glyph_index(U'x'), 16.0f);
        const auto& last = layout.glyphs.back();
        EXPECT_NEAR(last.pen.x, (layout.size.x - x_width) * c.factor, 1e-3f);
    }
}

TEST(Utf8, DecodesAndReplacesInvalidSequences) {
    struct Case {
        std::string text;
        std::vector<char32_t> cps;
    };
    const Case cases[] = {
        {"a\xC3\xA9", {U'a', U'\u00E9'}},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", {U'\u20AC', U'\U0001F600'}},
        {"\xC3", {U'\uFFFD'}},                                // truncated
        {"\xC0\xAF", {U'\uFFFD', U'\uFFFD'}},                 // overlong
        {"\xED\xA0\x80", {U'\uFFFD', U'\uFFFD', U'\uFFFD'}},  // surrogate
    };
    for (const auto& c : cases) {
        const auto out = engine::decode_utf8(c.text);
        std::vector<char32_t> cps;
        for (auto& p : out) cps.push_back(p.first);
        EXPECT_EQ(cps, c.cps) << c.text;
    }
}

TEST_F(TextTest, AtlasStartsOverPastItsPageLimitWithFreshRevisions) {
    engine::GlyphAtlas atlas(64, 2);
    const auto w = font_->glyph_index(U'W');
    std::uint64_t newest = 0;
    float size = 20.0f;
    while (atlas.pages().size() <= 2) {
        atlas.get(1, *font_, w, size);
        size += 1.0f;
        for (const auto& p : atlas.pages()) newest = std::max(newest, p.revision);
    }
    const std::size_t glyphs = atlas.glyph_count();
    EXPECT_TRUE(atlas.trim());
    EXPECT_TRUE(atlas.pages().empty());
    EXPECT_EQ(atlas.glyph_count(), 0u);
    // A reused page slot never shows an old revision, so a renderer cannot keep an old upload.
    const auto& g = atlas.get(1, *font_, w, 20.0f);
    EXPECT_GT(g.width, 0u);
    ASSERT_EQ(atlas.pages().size(), 1u);
    EXPECT_GT(atlas.pages()[0].revision, newest);
    // Within the limit nothing is forgotten.
    EXPECT_FALSE(atlas.trim());
    EXPECT_EQ(atlas.glyph_count(), 1u);
    EXPECT_GT(glyphs, 2u);
}

TEST_F(TextTest, WorldTextOfEverChangingScaleKeepsTheAtlasBounded) {
    auto app = test::make_app(200, 200);
    engine::World& w = app->world();
    w.resource_mut<engine::RenderState>()->atlas = engine::GlyphAtlas(128, 3);
    auto r = engine::Font::from_bytes(read_file(KELVA_TEST_FONT));
    ASSERT_TRUE(std::holds_alternative<engine::Font>(r));
    const auto font = w.resource_mut<engine::Assets<engine::Font>>()->add(std::move(std::get<engine::Font>(r)));
    const auto e = w.spawn(engine::Text2d{.text = "Wq", .font = font, .font_size = 10.0f}, engine::Transform{});
    w.spawn(engine::Camera{}, engine::Transform{});
    std::size_t most_pages = 0;
    for (int frame = 0; frame < 120; ++frame) {
        // A slow zoom: every frame the glyphs cover a new size on screen.
        const float s = 1.0f + 0.05f * static_cast<float>(frame);
        w.get_mut<engine::Transform>(e)->scale = {s, s, 1.0f};
        app->update_secs(1.0 / 60.0);
        const auto& st = w.resource<engine::RenderState>();
        most_pages = std::max(most_pages, st.atlas.pages().size());
        ASSERT_FALSE(st.last_frame.passes.empty());
        ASSERT_FALSE(st.last_frame.passes[0].batches.empty()) << "frame " << frame;
    }
    // The limit plus what one frame may add before the next start-over.
    EXPECT_LE(most_pages, 4u);
}

}  // namespace
