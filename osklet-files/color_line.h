// A diagnostic line in colours, for a terminal: the name, the line and
// column numbers and the message each in a colour of its own and the
// colons in another, as grep and compilers colour a place in a file. The
// same text as the plain line once the SGR sequences are taken out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "osklet-files/options.h"

namespace osklet_files {

// Whether the lines are coloured, for --color=`when`: always; never; or,
// automatically, where standard output is a terminal that shows colours,
// NO_COLOR is unset or empty and TERM is not "dumb" (each environment
// variable given as null where it is unset).
bool lines_in_color(Color when, bool color_terminal, const char* no_color,
                    const char* term);

struct ColorLine {
  std::string_view name;
  std::int64_t line_number;
  std::int32_t column;
  bool tab;  // the tab rule's; else the double-space rule's
};

// The SGR sequences: each piece is `start`, the text, kColorEnd.
inline constexpr std::string_view kNameColor = "\x1b[35m";     // magenta
inline constexpr std::string_view kNumberColor = "\x1b[32m";   // green
inline constexpr std::string_view kColonColor = "\x1b[36m";    // cyan
inline constexpr std::string_view kMessageColor = "\x1b[31m";  // red
inline constexpr std::string_view kColorEnd = "\x1b[m";

// The room the line of `line` needs.
std::size_t color_line_size(const ColorLine& line);

// Makes the line of the ColorLine at `line` at `into`, a LF at its end;
// returns its end. A DiagnosticOutput::Maker.
char* make_color_line(char* into, const void* line);

}  // namespace osklet_files
