/*
 * Builds the picture list from the macro table and turns file paths into text fit to show. The
 * list ends at a null caption, which is how its rows are counted. Both path functions run through
 * Sanitized, which walks the text one UTF-8 character at a time and hands each refused byte to the
 * caller's own replacement.
 */
#include "ui/Pictures.h"

#include "res/PictureTable.h"

#include <cstdio>

// Brings its own trailing comma, so the closing row can follow the table directly.
#define MOSAIQ_PICTURE_ENTRY(id, caption, width, height, scene) {id, caption},

const PictureEntry g_pictures[] = {
    MOSAIQ_PICTURE_TABLE(MOSAIQ_PICTURE_ENTRY){0, nullptr},
};

#undef MOSAIQ_PICTURE_ENTRY

int PictureCount() {
    int count = 0;
    while (g_pictures[count].pszCaption != nullptr) {
        ++count;
    }
    return count;
}

namespace {

// The length of the valid, printable UTF-8 character at text[at], or 0 when there is none
// (a control character, a stray or overlong byte, a surrogate, past U+10FFFF).
std::size_t PrintableCharLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    }
    std::size_t length = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop, so a character cut off at the end is refused without reading past
    // the text.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Indexed by length, to refuse overlong forms: C0 80 decodes to 0, below 0x80. C3 A9 gives
    // 0xE9 and passes with length 2.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = code >= kSmallest[length] && code <= 0x10FFFF &&
                       !(code >= 0xD800 && code <= 0xDFFF) && !(code >= 0x80 && code < 0xA0);
    return valid ? length : 0;
}

template <class F> std::string Sanitized(const std::string& text, F&& replace) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = PrintableCharLength(text, at);
        if (length == 0 || text[at] == '\\') {
            out += replace(static_cast<unsigned char>(text[at]));
            // Steps one byte only, so a good character after a broken lead survives: E2 41 gives
            // one replacement, then "A".
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

} // namespace

std::string PictureFileDisplayName(const std::string& path) {
    std::string name = path;
    // Keeps at least one character: "/a/b/" becomes "b", while "/" stays "/".
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos && name.size() > 1) {
        name.erase(0, slash + 1);
    }
    return Sanitized(name, [](unsigned char c) { return std::string(c == '\\' ? "\\" : "?"); });
}

std::string PrintablePath(const std::string& path) {
    return Sanitized(path, [](unsigned char c) {
        // Backslash, x, two digits and the terminator.
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        return std::string(escape);
    });
}
