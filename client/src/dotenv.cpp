#include "dotenv.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace client::dotenv {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool valid_name(std::string_view name) {
    if (name.empty()) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name.front())) return false;
    for (char c : name) {
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '.') return false;
    }
    return true;
}

// What may follow a closing quote: blanks, then nothing or a comment.
bool only_comment_left(std::string_view rest) {
    rest = trim(rest);
    return rest.empty() || rest.front() == '#';
}

std::optional<std::string> parse_value(std::string_view raw) {
    std::string_view v = trim(raw);
    if (v.empty()) return std::string();
    if (v.front() == '\'') {
        const auto close = v.find('\'', 1);
        if (close == std::string_view::npos || !only_comment_left(v.substr(close + 1))) return std::nullopt;
        return std::string(v.substr(1, close - 1));
    }
    if (v.front() == '"') {
        std::string out;
        for (std::size_t i = 1; i < v.size(); ++i) {
            const char c = v[i];
            if (c == '"') {
                if (!only_comment_left(v.substr(i + 1))) return std::nullopt;
                return out;
            }
            if (c == '\\') {
                if (++i >= v.size()) return std::nullopt;
                switch (v[i]) {
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case '"':
                        out += '"';
                        break;
                    case '\\':
                        out += '\\';
                        break;
                    case '$':
                        out += '$';
                        break;
                    case '\'':
                        out += '\'';
                        break;
                    default:
                        return std::nullopt;
                }
                continue;
            }
            out += c;
        }
        return std::nullopt;  // no closing quote on this line
    }
    // Bare value: a '#' after a blank starts a comment.
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] == '#' && is_blank(v[i - 1])) {
            v = trim(v.substr(0, i));
            break;
        }
    }
    if (v.find_first_of("'\"") != std::string_view::npos) return std::nullopt;
    return std::string(v);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;

        if (line.empty() || line.front() == '#') continue;
        if (line.substr(0, 7) == "export " || line.substr(0, 7) == "export\t") line = trim(line.substr(7));
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = trim(line.substr(0, eq));
        if (!valid_name(name)) continue;
        auto value = parse_value(line.substr(eq + 1));
        if (!value || value->find('\0') != std::string::npos) continue;
        out.emplace_back(std::string(name), std::move(*value));
    }
    return out;
}

std::optional<std::filesystem::path> find(const std::filesystem::path& start) {
    std::filesystem::path dir = start;
    while (true) {
        const auto candidate = dir / ".env";
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        if (!dir.has_parent_path() || dir.parent_path() == dir) return std::nullopt;
        dir = dir.parent_path();
    }
}

void load() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (ec) return;
    const auto path = find(cwd);
    if (!path) return;
    const auto size = std::filesystem::file_size(*path, ec);
    if (ec || size > MAX_FILE_SIZE) return;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return;
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    for (const auto& [name, value] : parse(text)) {
        ::setenv(name.c_str(), value.c_str(), /*overwrite=*/0);
    }
}

}  // namespace client::dotenv
