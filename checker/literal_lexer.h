// Where the manifest strings, character constants and comments of an
// Eiffel text are, read from its start as Eiffel reads them. The fix
// leaves literals alone and widens the tabs of comments; a switch in the
// source is a comment. Every user asks line by line: a literal may span
// lines, so what a line holds depends on the lines before it, and the
// lexer carries that from one line to the next.
//
// The forms:
// - a comment: from "--" outside a literal to the end of its line;
// - a character constant: ', one character (a valid UTF-8 sequence, else
//   one byte) or an escape (% and one character, or %/ up to the next /),
//   then ';
// - a basic string: " up to the next " that no % escapes (%", %%, %/.../);
//   a % with nothing but tabs and spaces after it on its line continues it
//   on the next line, after that line's leading tabs and spaces and a %;
//   when that line has no such %, the string ended with the % line;
// - a verbatim string: ", an optional run A of bytes other than ", [, {
//   and %, then [ or {, then nothing but tabs and spaces on the line; it
//   ends with the first later line that, after leading tabs and spaces,
//   begins with ]A" (}A" for {).
// A literal left open (no closing quote on its line and no continuation,
// or a %/ without its /) runs to the end of its line; a verbatim string
// never closed runs to the end of the text. In doubt, bytes are literal,
// so that the fix leaves them alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace checker {

// Bytes begin .. end - 1 of a line.
struct ByteSpan {
  std::size_t begin;
  std::size_t end;

  bool operator==(const ByteSpan&) const = default;
};

// What one line holds.
struct LineLexis {
  static constexpr std::size_t npos = std::string_view::npos;

  // The literals, in order, none empty, none overlapping. One that goes on
  // from the line before begins at 0; one that goes on to the next line
  // ends at the line's end.
  std::vector<ByteSpan> literals;
  // Where the "--" of the line's comment begins; npos when it has none.
  std::size_t comment = npos;

  // Whether byte `at` of the line is part of a literal.
  bool in_literal(std::size_t at) const;
};

class LiteralLexer {
 public:
  // Reads the next line of the text, `line` without its line end (a LF, or
  // the CR LF of one), and returns what it holds, valid until the next
  // call. A line that begins outside every literal and holds no quote
  // costs a search for quotes and one for "--".
  const LineLexis& read(std::string_view line);

  // Whether the next line surely begins outside every literal: then a line
  // without a quote holds none, and its comment begins at its first "--".
  bool between_literals() const { return state_ == State::plain; }

 private:
  enum class State {
    plain,
    verbatim,   // inside a verbatim string, whose end closer_ holds
    continued,  // after a % that may continue a basic string
  };

  void add(std::size_t begin, std::size_t end);
  // Reads the line from `at` on, outside every literal.
  void read_plain(std::string_view line, std::size_t at);
  // The literal that a quote at line[at] begins; where the text after it
  // goes on, or npos when it takes the rest of the line.
  std::size_t character(std::string_view line, std::size_t at);
  std::size_t string(std::string_view line, std::size_t at);
  // The rest of a basic string that begins at line[begin], read from
  // line[from] on.
  std::size_t basic_string(std::string_view line, std::size_t begin,
                           std::size_t from);

  State state_ = State::plain;
  std::string closer_;  // "]A\"" or "}A\""
  LineLexis lexis_;
};

// A whole text read forward, for a caller that holds all of it and asks
// about some of its lines only: lines that begin outside every literal and
// hold no quote are passed over with one search for the next quote, not
// read one by one. Lines end at LF; a CR before a LF belongs to the line
// end; the text's end ends its last line.
class TextLexer {
 public:
  explicit TextLexer(std::string_view text) : text_(text) {}

  // What the line text[begin .. end - 1] holds: `begin` is where a line
  // begins and `end` where its line end begins. Lines are asked for in
  // their order in the text, each once at most.
  const LineLexis& line(std::size_t begin, std::size_t end);

 private:
  // Where the first quote at or after text[from] is, or npos; `from` never
  // goes back from one call to the next.
  std::size_t next_quote(std::size_t from);

  std::string_view text_;
  LiteralLexer lexer_;
  std::size_t read_to_ = 0;  // the first line not yet read begins here
  // The first of each quote at or after where the last search began.
  std::size_t double_quote_ = 0;
  std::size_t single_quote_ = 0;
  bool searched_ = false;
};

}  // namespace checker
