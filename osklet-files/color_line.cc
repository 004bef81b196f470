/*
 * Decides whether diagnostics are coloured, and writes one coloured line into a buffer the caller
 * provides. The caller asks color_line_size for the room first, since make_color_line checks no
 * bounds. Each piece passes through put, whose returned end is where the next piece starts.
 */
#include "osklet-files/color_line.h"

#include <algorithm>
#include <charconv>

#include "checker/layout_rules.h"

namespace osklet_files {

namespace {

// The most a colour's piece adds to its text.
constexpr std::size_t kPieceAdds = 5 + kColorEnd.size();

char* put(char* into, std::string_view color, std::string_view text) {
  into = std::copy(color.begin(), color.end(), into);
  into = std::copy(text.begin(), text.end(), into);
  return std::copy(kColorEnd.begin(), kColorEnd.end(), into);
}

template <class Number>
char* put_number(char* into, Number number) {
  // The longest std::int64_t takes 20 characters with its sign, so to_chars always has room; it
  // writes no null, hence the length taken from `end`.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return put(into, kNumberColor,
             {digits, static_cast<std::size_t>(end - digits)});
}

std::string_view message(bool tab) {
  return tab ? checker::kTabMessage : checker::kDoubleSpaceMessage;
}

}  // namespace

bool lines_in_color(Color when, bool color_terminal, const char* no_color,
                    const char* term) {
  switch (when) {
    case Color::always:
      return true;
    case Color::never:
      return false;
    case Color::automatic:
      break;
  }
  // Only Color::automatic gets this far, so the environment cannot overrule the other two.
  const bool no_color_set = no_color != nullptr && *no_color != '\0';
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  return color_terminal && !no_color_set && !dumb;
}

// An upper bound: "src/a.e" with "double spaces" gets 7 + 3 + 31 + 13 + 1 + 56 = 111 bytes, though
// at 8:17 it fills 83.
std::size_t color_line_size(const ColorLine& line) {
  // Three colons, two numbers of at most 20 and 11 characters, the name,
  // the message and a LF; each of the seven pieces in its colour.
  return line.name.size() + 3 + 20 + 11 + message(line.tab).size() + 1 +
         7 * kPieceAdds;
}

char* make_color_line(char* into, const void* context) {
  const ColorLine& line = *static_cast<const ColorLine*>(context);
  into = put(into, kNameColor, line.name);
  into = put(into, kColonColor, ":");
  into = put_number(into, line.line_number);
  into = put(into, kColonColor, ":");
  into = put_number(into, line.column);
  into = put(into, kColonColor, ":");
  into = put(into, kMessageColor, message(line.tab));
  *into++ = '\n';
  return into;
}

}  // namespace osklet_files
