// Splitting a Windows command line, which arrives as one string, into the
// program name and the arguments. The same rules serve the narrow line of
// the ANSI code page (bytes, some of which begin a double-byte character)
// and the wide line of UTF-16 code units.
#pragma once

#include <cstddef>
#include <string_view>

namespace frame {

// Windows programs show their help for "/?".
#if defined(_WIN32)
inline constexpr bool kSlashQuestionIsHelp = true;
#else
inline constexpr bool kSlashQuestionIsHelp = false;
#endif

// Tells whether a byte begins a double-byte character of the code page.
using IsLeadByte = bool (*)(unsigned char byte);

// A lead-byte test for single-byte code pages: no byte begins a pair.
inline bool no_lead_bytes(unsigned char) { return false; }

// Splits `line`: first the program name (to the closing double quote when
// the line begins with one, else to the first space or tab), then the
// arguments, separated by runs of spaces and tabs. Within an argument a
// double quote switches quoting, which keeps spaces and tabs in; inside
// quoting two double quotes give one and end the quoting. 2n backslashes
// before a double quote give n and leave the quote its meaning; 2n+1 give n
// and a literal double quote; other backslashes are literal. A lead byte
// takes the byte after it unexamined.
//
// `text` needs room for line.size() bytes and `arguments` for
// line.size() + 1 views: no line splits into more. The views point into
// `text`. Returns their number, at least 1 (the program name).
std::size_t split_command_line(std::string_view line, IsLeadByte is_lead,
                               char* text, std::string_view* arguments);

// The same for a line of UTF-16 code units (char16_t, or wchar_t where it
// has 16 bits), with the same room. A unit is never the first of a pair
// in the sense above: the halves of a surrogate pair are never a quote, a
// backslash or a blank, so they are copied like any other unit.
template <class Unit>
std::size_t split_command_line(std::basic_string_view<Unit> line, Unit* text,
                               std::basic_string_view<Unit>* arguments);

}  // namespace frame
