// Names inside the tools are UTF-8; Windows hands them over and takes them
// as UTF-16. A Windows name may hold a surrogate without its pair, which
// UTF-8 cannot write: WTF-8 writes it as the three bytes of its code point,
// so that every name goes to UTF-8 and back unchanged.
//
// The templates take UTF-16 units as char16_t, and as wchar_t on Windows,
// where it has 16 bits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace unicode {

// Appends the WTF-8 form of `units`.
template <class Unit>
void append_wtf8(std::basic_string_view<Unit> units, std::string& out);

// Appends the UTF-16 units of WTF-8 text (a surrogate's three bytes give
// the surrogate, wherever it stands). False when `bytes` is not WTF-8:
// then `units` holds what came before the first fault.
template <class Unit>
bool append_utf16(std::string_view bytes, std::basic_string<Unit>& units);

// How many UTF-16 units WTF-8 text takes.
std::size_t utf16_length(std::string_view bytes);

// UTF-8 as it is written to files and pipes: no surrogates, no overlong
// forms, nothing past U+10FFFF.
bool is_utf8(std::string_view bytes);

// The text for a message: each byte that is not part of a UTF-8 character
// as \xHH, everything else as it is.
std::string escape_non_utf8(std::string_view bytes);

// The same with U+FFFD for each such byte, for text that must be Unicode
// (a JSON string): one for each byte keeps names of different bytes apart.
std::string replace_non_utf8(std::string_view bytes);

// Turns WTF-8 that arrives in pieces into UTF-16, for a console that takes
// UTF-16: a character cut between two pieces is held back for the next.
// A byte that cannot begin or continue a character becomes U+FFFD.
class PieceDecoder {
 public:
  // Appends the units of the characters that `piece` completes.
  template <class Unit>
  void decode(std::string_view piece, std::basic_string<Unit>& units);

 private:
  char held_[3] = {};
  std::size_t held_size_ = 0;
};

}  // namespace unicode
