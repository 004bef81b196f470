// The language server's diagnostics worked out the slow, obvious way, for
// comparing the server with: the checker's lines from reference_check, then
// a walk over every byte to the line (each LF ends one, and each CR only
// in a text without LF; else a CR is a character of its line, as editors
// count it) and character in the units of an encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lsp_reference {

enum class Units { utf8, utf16, utf32 };

struct Diagnostic {
  std::uint64_t line = 0;
  std::uint64_t character = 0;
  std::uint64_t end_line = 0;
  std::uint64_t end_character = 0;
  std::string code;
  std::string message;
  bool operator==(const Diagnostic&) const = default;
};

std::string to_string(const std::vector<Diagnostic>& list);

// What the server must publish for `text`.
std::vector<Diagnostic> expected(std::string_view text, Units units);

// The server's list, checking each entry's severity and source.
std::vector<Diagnostic> from_json(const nlohmann::json& list);

// The byte offset of a position, clamped to its line and to the text.
std::size_t offset(std::string_view text, std::uint64_t line,
                   std::uint64_t character, Units units);

// The position of a byte offset that is not inside a character.
std::pair<std::uint64_t, std::uint64_t> position(std::string_view text,
                                                 std::size_t at, Units units);

}  // namespace lsp_reference
