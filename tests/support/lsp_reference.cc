/*
 * Works out by plain scanning which diagnostics a text should get, and reads a server's published
 * ones into the same type for comparison. The checker's lines end only at LF, whereas positions
 * also break at CR in a text without LF. For that reason expected goes from the checker's line and
 * column to a byte offset first, and position turns that offset into a line and character in the
 * client's units.
 */
#include "tests/support/lsp_reference.h"

#include <stdexcept>

#include "tests/support/reference_check.h"

namespace lsp_reference {

namespace {

// Reads 0 past the end, which is no continuation byte, so a sequence cut off by the end of the
// text fails its test without a bounds check.
unsigned char byte(std::string_view text, std::size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

bool continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// The bytes of the character at `i`: a well-formed UTF-8 sequence, or one
// byte that begins none.
std::size_t character_bytes(std::string_view text, std::size_t i) {
  // The second byte has narrower ranges after four lead bytes: E0 and F0 shut out overlong forms,
  // ED the surrogates, and F4 all beyond U+10FFFF. C0 and C1 could only begin overlong forms and
  // match nothing.
  const unsigned char b0 = byte(text, i);
  const unsigned char b1 = byte(text, i + 1);
  const unsigned char b2 = byte(text, i + 2);
  const unsigned char b3 = byte(text, i + 3);
  if (b0 < 0x80)
    return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF && continuation(b1))
    return 2;
  if (b0 == 0xE0 && b1 >= 0xA0 && b1 <= 0xBF && continuation(b2))
    return 3;
  if (((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) &&
      continuation(b1) && continuation(b2))
    return 3;
  if (b0 == 0xED && b1 >= 0x80 && b1 <= 0x9F && continuation(b2))
    return 3;
  if (b0 == 0xF0 && b1 >= 0x90 && b1 <= 0xBF && continuation(b2) &&
      continuation(b3))
    return 4;
  if (b0 >= 0xF1 && b0 <= 0xF3 && continuation(b1) && continuation(b2) &&
      continuation(b3))
    return 4;
  if (b0 == 0xF4 && b1 >= 0x80 && b1 <= 0x8F && continuation(b2) &&
      continuation(b3))
    return 4;
  // Only the first byte is used up, so E2 87 followed by x counts as three characters.
  return 1;
}

std::uint64_t units_of(std::size_t bytes, Units units) {
  if (units == Units::utf8)
    return bytes;
  // Four bytes encode a character beyond U+FFFF, which UTF-16 writes as a surrogate pair. Such a
  // character counts 4, 2 or 1 by the units.
  if (units == Units::utf16 && bytes == 4)
    return 2;
  return 1;
}

// Whether the byte at `i` ends a line: an LF, or a CR in a text that has
// no LF at all.
bool break_at(std::string_view text, std::size_t i) {
  // As soon as the text has one LF anywhere, a CR is an ordinary character and counts in its line.
  const char ends = text.find('\n') == std::string_view::npos ? '\r' : '\n';
  return text[i] == ends;
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> position(std::string_view text,
                                                 std::size_t at, Units units) {
  std::uint64_t line = 0, character = 0;
  std::size_t i = 0;
  while (i < at) {
    if (break_at(text, i)) {
      ++line;
      character = 0;
      ++i;
      continue;
    }
    const std::size_t n = character_bytes(text, i);
    character += units_of(n, units);
    i += n;
  }
  // The loop steps over whole characters, so an offset within one is overshot rather than met.
  if (i != at)
    throw std::logic_error("an offset inside a character");
  return {line, character};
}

// Positions that do not exist are clamped: a line too far gives the end of the text, a character
// too far the end of its line. One that falls inside a character moves to its end, as character 1
// of a surrogate pair gives the byte after all four.
std::size_t offset(std::string_view text, std::uint64_t line,
                   std::uint64_t character, Units units) {
  std::size_t i = 0;
  for (std::uint64_t l = 0; l < line; ++l) {
    while (i < text.size() && !break_at(text, i))
      ++i;
    if (i == text.size())
      return i;
    ++i;
  }
  std::uint64_t counted = 0;
  while (counted < character && i < text.size() && !break_at(text, i)) {
    const std::size_t n = character_bytes(text, i);
    counted += units_of(n, units);
    i += n;
  }
  return i;
}

std::vector<Diagnostic> expected(std::string_view text, Units units) {
  std::vector<Diagnostic> out;
  // The start of each of the checker's lines, which only LF ends.
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n')
      starts.push_back(i + 1);
  for (const reference_check::Fault& f : reference_check::file_faults(text)) {
    Diagnostic d;
    d.message = f.tab ? "tab(s) not at the beginning of line" : "double spaces";
    d.code = f.tab ? "misplaced-tab" : "double-space";
    // Line and column both start at 1, and the column counts bytes: column 5 of a line starting at
    // 10 is byte 14.
    const std::size_t byte_at =
        starts.at(static_cast<std::size_t>(f.line - 1)) +
        static_cast<std::size_t>(f.column) - 1;
    // A double space is marked by one byte only, a tab fault by its whole run: in "x", three tabs
    // and "y", the range goes from byte 1 to byte 4.
    std::size_t end_at = byte_at + 1;
    while (f.tab && end_at < text.size() && text[end_at] == '\t')
      ++end_at;
    std::tie(d.line, d.character) = position(text, byte_at, units);
    std::tie(d.end_line, d.end_character) = position(text, end_at, units);
    out.push_back(d);
  }
  return out;
}

std::vector<Diagnostic> from_json(const nlohmann::json& list) {
  std::vector<Diagnostic> out;
  for (const nlohmann::json& d : list) {
    // Severity 2 is a warning in the protocol. Neither field is kept in Diagnostic, so they are
    // checked here.
    if (d.at("severity") != 2 || d.at("source") != "osklet")
      throw std::runtime_error("severity or source: " + d.dump());
    const nlohmann::json& range = d.at("range");
    out.push_back({range.at("start").at("line"),
                   range.at("start").at("character"),
                   range.at("end").at("line"),
                   range.at("end").at("character"),
                   d.at("code"), d.at("message")});
  }
  return out;
}

// The message is not printed, so lists that differ only there look alike.
std::string to_string(const std::vector<Diagnostic>& list) {
  std::string out;
  for (const Diagnostic& d : list)
    out += std::to_string(d.line) + ":" + std::to_string(d.character) + "-" +
           std::to_string(d.end_line) + ":" +
           std::to_string(d.end_character) + " " + d.code + "\n";
  return out;
}

}  // namespace lsp_reference
