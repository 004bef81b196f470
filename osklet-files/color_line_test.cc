/*
 * Checks the choice of colour against a table of settings, and the coloured line both byte for
 * byte and with its sequences removed. The line tests go through made, which sizes the buffer by
 * color_line_size as a caller must. A wrong sequence shows in the exact comparison, a wrong text
 * in the stripped one.
 */
#include "osklet-files/color_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using osklet_files::Color;
using osklet_files::ColorLine;
using osklet_files::lines_in_color;

TEST(ColorLine, ColorsWhereAskedOrWhereATerminalShowsThem) {
  struct Case {
    Color when;
    bool terminal;
    const char* no_color;
    const char* term;
    bool colored;
  };
  // "dumber" shows that TERM is compared whole, not by its beginning, and a null TERM does not
  // prevent colour.
  const Case cases[] = {
      {Color::automatic, true, nullptr, "xterm-256color", true},
      {Color::automatic, true, nullptr, nullptr, true},
      {Color::automatic, false, nullptr, "xterm", false},
      {Color::automatic, true, "1", "xterm", false},
      {Color::automatic, true, "", "xterm", true},  // set but empty
      {Color::automatic, true, nullptr, "dumb", false},
      {Color::automatic, true, nullptr, "dumber", true},
      {Color::always, false, "1", "dumb", true},  // always wins
      {Color::never, true, nullptr, "xterm", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lines_in_color(c.when, c.terminal, c.no_color, c.term),
              c.colored)
        << static_cast<int>(c.when) << c.terminal
        << (c.no_color ? c.no_color : "(unset)")
        << (c.term ? c.term : "(unset)");
}

// The string starts at the full bound; the zero bytes beyond the returned end are cut off, so its
// size is what was written.
std::string made(const ColorLine& line) {
  std::string text(osklet_files::color_line_size(line), '\0');
  const char* end = osklet_files::make_color_line(text.data(), &line);
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

TEST(ColorLine, IsThePlainLineInColors) {
  EXPECT_EQ(made({"src/a.e", 8, 17, false}),
            "\x1b[35msrc/a.e\x1b[m\x1b[36m:\x1b[m\x1b[32m8\x1b[m"
            "\x1b[36m:\x1b[m\x1b[32m17\x1b[m\x1b[36m:\x1b[m"
            "\x1b[31mdouble spaces\x1b[m\n");
  // The longest numbers fit the room asked for; without the sequences the
  // line is osklet's.
  const std::regex sgr("\x1b\\[[0-9;]*m");
  struct Case {
    ColorLine line;
    std::string plain;
  };
  // The empty name still gets its pair of sequences, which the regex removes. The largest numbers
  // have 19 and 10 digits, one less each than the room allows, which also counts a minus sign.
  const Case cases[] = {
      {{"-", 1, 2, true}, "-:1:2:tab(s) not at the beginning of line\n"},
      {{"", 9223372036854775807, 2147483647, false},
       ":9223372036854775807:2147483647:double spaces\n"},
      {{"d/\xc3\xa9 x.e", 10, 3, false}, "d/\xc3\xa9 x.e:10:3:double spaces\n"},
  };
  for (const Case& c : cases) {
    const std::string text = made(c.line);
    EXPECT_LE(text.size(), osklet_files::color_line_size(c.line));
    EXPECT_EQ(std::regex_replace(text, sgr, ""), c.plain);
  }
}

}  // namespace
