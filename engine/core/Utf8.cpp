/*
 * Converts between UTF-8 bytes and code points. Decoding reads the length from the lead byte,
 * gathers continuation bytes and then checks the result; encoding picks the length from the size
 * of the code point.
 */
#include "engine/core/Utf8.h"

#include <cstdint>

namespace engine {

void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        // For E2 82 AC the lead gives 2, then 0x82, then 0x20AC, as each continuation byte adds
        // six bits.
        char32_t cp = 0;
        char32_t smallest = 0;  // below this the sequence is an overlong form
        if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, smallest = 0x10000;
        } else {
            out.push_back(kReplacementCharacter);  // continuation byte or 0xF8..0xFF as a lead
            ++i;
            continue;
        }
        // Starts at 1 so that even a broken sequence consumes its lead and the loop moves on.
        int taken = 1;
        // Stops at the first byte that is not a continuation: E2 82 followed by 'A' yields one
        // replacement, and 'A' is decoded normally.
        while (taken < length && i + taken < size && (bytes[i + taken] & 0xC0) == 0x80) {
            cp = (cp << 6) | (bytes[i + taken] & 0x3F);
            ++taken;
        }
        if (taken < length || cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            out.push_back(kReplacementCharacter);
        else
            out.push_back(cp);
        i += static_cast<std::size_t>(taken);
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace engine
