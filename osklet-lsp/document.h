// An open document's text and the protocol's positions in it, counted as
// editors count them: lines end at LF, and a CR is a character of its line
// (also the CR of CR LF, which editors that keep it show at the line's
// end); only in a text without any LF, as old Mac files are, does each CR
// end a line. Characters are counted in the units of the encoding agreed
// at initialize.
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

// The byte that ends the lines of `text`: LF, or CR where it has no LF.
char line_break(std::string_view text);

// Walks the lines of a text forward, each found from the last, so that
// the lines of a text are found in one pass, whatever ends them.
class LineWalk {
 public:
  explicit LineWalk(std::string_view text);

  // Goes on to line `line`, never back; past the last line, to the text's
  // end.
  void to_line(std::uint64_t line);
  // Goes on to the line that holds the byte at `at` (its break belongs to
  // the line it ends), never back.
  void to_offset(std::size_t at);

  std::uint64_t line() const { return line_; }
  // Where the current line begins, and its break (or the text's end).
  std::size_t start() const { return start_; }
  std::size_t end() const { return end_; }

  // The byte offset of `position` (see offset_of below); its line is never
  // before the current one.
  std::size_t offset_of(Position position, Units units);

 private:
  std::size_t find_end(std::size_t from) const;

  std::string_view text_;
  char break_;
  std::uint64_t line_ = 0;
  std::size_t start_ = 0;
  std::size_t end_;
  bool past_ = false;  // a line past the last was asked for
};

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
