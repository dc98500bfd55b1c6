#include "engine/render/text.hpp"

#include <algorithm>

#include "engine/render/font.hpp"

namespace engine {

std::vector<std::pair<char32_t, std::uint32_t>> decode_utf8(std::string_view text) {
    std::vector<std::pair<char32_t, std::uint32_t>> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint32_t start = static_cast<std::uint32_t>(i);
        const unsigned char c = s[i];
        int len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Reject overlong forms, surrogates and out-of-range values.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.emplace_back(U'\uFFFD', start);
            i += 1;
            continue;
        }
        out.emplace_back(cp, start);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

namespace {

struct Item {
    char32_t cp;
    std::uint32_t glyph;
    std::uint32_t byte_offset;
    float advance;
    float kern;  // adjustment against the previous item; dropped at the start of a line
    bool space;  // a breakable space
    bool blank;  // draws nothing
};

// A line as a range of items; `width` excludes the spaces at a wrap break.
struct Line {
    std::size_t begin, end;
    float width;
};

constexpr float kWrapTolerance = 0.01f;

float item_width(const std::vector<Item>& items, std::size_t i, std::size_t line_begin) {
    return items[i].advance + (i > line_begin ? items[i].kern : 0.0f);
}

// Width of items [b, e) laid out as one line; trailing spaces count only where the paragraph ends
// (at a wrap break they vanish into the break).
float line_width(const std::vector<Item>& items, std::size_t b, std::size_t e, bool paragraph_end) {
    float w = 0.0f, trimmed = 0.0f;
    for (std::size_t i = b; i < e; ++i) {
        w += item_width(items, i, b);
        if (!items[i].space) trimmed = w;
    }
    return paragraph_end ? w : trimmed;
}

// Breaks one paragraph (no '\n') into lines.
void break_lines(const std::vector<Item>& items, std::size_t begin, std::size_t end, const TextStyle& style,
                 std::vector<Line>& lines) {
    const bool wrap = style.wrap_width.has_value() && style.line_break != LineBreak::NoWrap;
    if (!wrap) {
        lines.push_back({begin, end, line_width(items, begin, end, true)});
        return;
    }
    const float limit = *style.wrap_width + kWrapTolerance;
    std::size_t line_begin = begin;
    float pen = 0.0f;  // width of the current line so far, trailing spaces included
    bool has_content = false;
    std::size_t i = begin;
    while (i < end) {
        if (items[i].space) {
            pen += item_width(items, i, line_begin);
            ++i;
            continue;
        }
        // The next unit: a whole word, or one glyph when breaking anywhere.
        std::size_t j = i + 1;
        if (style.line_break == LineBreak::WordBoundary)
            while (j < end && !items[j].space) ++j;
        float unit = 0.0f;
        for (std::size_t k = i; k < j; ++k) unit += item_width(items, k, line_begin);
        if (has_content && pen + unit > limit) {
            // Break before this unit; the spaces before it end the previous line.
            lines.push_back({line_begin, i, line_width(items, line_begin, i, false)});
            line_begin = i;
            pen = 0.0f;
            unit = 0.0f;
            for (std::size_t k = i; k < j; ++k) unit += item_width(items, k, line_begin);
        }
        pen += unit;
        has_content = true;
        i = j;
    }
    lines.push_back({line_begin, end, line_width(items, line_begin, end, true)});
}

}  // namespace

TextLayout layout_text(const Font& font, std::string_view text, const TextStyle& style) {
    TextLayout out;
    const float size = style.size;
    out.line_height = size * kLineHeightFactor;
    const auto cps = decode_utf8(text);
    const std::uint32_t space_glyph = font.glyph_index(U' ');
    const float space_advance = font.advance(space_glyph, size);

    std::vector<Item> items;
    items.reserve(cps.size());
    std::vector<Line> lines;
    std::uint32_t prev_glyph = 0;
    std::size_t para_begin = 0;
    for (std::size_t k = 0; k <= cps.size(); ++k) {
        if (k == cps.size() || cps[k].first == U'\n') {
            break_lines(items, para_begin, items.size(), style, lines);
            para_begin = items.size();
            prev_glyph = 0;
            continue;
        }
        const auto [cp, offset] = cps[k];
        if (cp == U'\r') continue;
        if (cp == U' ' || cp == U'\t' || cp == U'\u00A0') {
            const float adv = cp == U'\t' ? 4.0f * space_advance : space_advance;
            items.push_back({cp, space_glyph, offset, adv, 0.0f, cp != U'\u00A0', true});
            prev_glyph = space_glyph;
            continue;
        }
        const std::uint32_t g = font.glyph_index(cp);
        const float kern = prev_glyph != 0 ? font.kerning(prev_glyph, g, size) : 0.0f;
        items.push_back({cp, g, offset, font.advance(g, size), kern, false, false});
        prev_glyph = g;
    }

    for (const Line& l : lines) out.size.x = std::max(out.size.x, l.width);
    out.line_count = static_cast<std::uint32_t>(lines.size());
    out.size.y = static_cast<float>(lines.size()) * out.line_height;

    const FontMetrics m = font.metrics(size);
    const float baseline_in_line = (out.line_height - (m.ascent + m.descent)) * 0.5f + m.ascent;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float x = 0.0f;
        if (style.justify == JustifyText::Center) x = (out.size.x - l.width) * 0.5f;
        if (style.justify == JustifyText::Right) x = out.size.x - l.width;
        const float baseline = static_cast<float>(li) * out.line_height + baseline_in_line;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const Item& it = items[i];
            if (i > l.begin) x += it.kern;
            if (!it.blank)
                out.glyphs.push_back({it.glyph, Vec2{x, baseline}, it.byte_offset, static_cast<std::uint32_t>(li)});
            x += it.advance;
        }
    }
    return out;
}

Vec2 measure_text(const Font& font, std::string_view text, const TextStyle& style) {
    return layout_text(font, text, style).size;
}

}  // namespace engine
