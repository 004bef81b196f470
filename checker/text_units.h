// Positions in a line counted in the units of an encoding, as editors and
// report formats count them, for text that is mostly UTF-8: a column of
// the checker (a byte) becomes a character offset in UTF-8, UTF-16 or
// UTF-32 units, and back.
#pragma once

#include <cstddef>
#include <string_view>

namespace checker {

enum class Units { utf8, utf16, utf32 };

// The UTF-8 byte-order mark, which some editors put at the start of a text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the valid UTF-8 sequence that begins `text` (1 to 4), or 0
// when its first byte begins none: a stray continuation byte, an overlong
// form, a surrogate, a value past U+10FFFF or a sequence cut short.
std::size_t utf8_sequence(std::string_view text);

// The units of `text` read as UTF-8. A character takes its bytes in utf8, 2
// units past U+FFFF in utf16, else 1; every byte that is not part of a
// valid sequence is one unit in each.
std::size_t count_units(std::string_view text, Units units);

// The bytes of `text` that its first `units` units cover, the inverse of
// count_units: a count past the text's end gives its size, and one that
// ends inside a character takes the character whole.
std::size_t bytes_of_units(std::string_view text, std::size_t units,
                           Units in);

}  // namespace checker
