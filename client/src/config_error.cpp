#include "config_error.hpp"

namespace client {

std::string ConfigError::debug_string() const {
    if (kind_ == Kind::ReadConfig) return "ReadConfig";
    std::string out = "ParseConfig(\"";
    for (char c : message_) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    out += "\")";
    return out;
}

}  // namespace client
