// An open document's text and the protocol's positions in it: lines end at
// LF, CR LF or a lone CR, and characters are counted in the units of the
// encoding agreed at initialize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checker/text_units.h"

namespace osklet_lsp {

using checker::Units;

struct Position {
  std::uint64_t line = 0;
  std::uint64_t character = 0;
};

// Where the line break at or after `from` begins: the first LF or CR, or
// the text's end.
std::size_t line_end(std::string_view text, std::size_t from);

// The bytes of the line break at `at` (line_end's result): 2 for CR LF,
// else 1, 0 at the end of the text.
std::size_t break_size(std::string_view text, std::size_t at);

// The byte offset of `position`, clamped as the protocol says: a character
// past its line's end is at that end (before its break), a line past the
// last is the end of the text. A character inside a multibyte sequence
// takes it whole.
std::size_t offset_of(std::string_view text, Position position, Units units);

class Document {
 public:
  Document(std::string text, std::int64_t version)
      : text_(std::move(text)), version_(version) {}

  const std::string& text() const { return text_; }
  std::int64_t version() const { return version_; }
  void set_version(std::int64_t version) { version_ = version; }

  // Replaces the text between two positions; false, changing nothing, when
  // `end` comes before `start`.
  bool replace(Position start, Position end, std::string_view with,
               Units units);
  void replace_all(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
  std::int64_t version_;
};

}  // namespace osklet_lsp
