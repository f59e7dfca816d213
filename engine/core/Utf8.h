#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Code point shown for bytes that are not valid UTF-8 (overlong forms, surrogates, stray
/// continuation bytes, truncated sequences, values above U+10FFFF).
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Appends the code points of `text` to `out` (which is not cleared). Never fails: each
/// malformed sequence becomes one kReplacementCharacter and decoding resumes after it.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

/// Appends the UTF-8 bytes of the valid code point `c` (not a surrogate, at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace engine
