// Characters people type, as the code page the PC's font and programs use.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::hosts {

// The code-page-437 code of a Unicode character: printable ASCII as itself,
// the upper half by the code page's table; false for anything else
// (control characters included).
bool to_cp437(char32_t c, uint8_t& out);

// Decodes the next UTF-8 character of `s` from `pos`, advancing it; false
// on a malformed sequence (pos then points past the bad byte).
bool next_utf8(std::string_view s, std::size_t& pos, char32_t& out);

}  // namespace pc::hosts
