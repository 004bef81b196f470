#include "osklet-files/switch_watch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "checker/fault_list.h"
#include "checker/source_switches.h"
#include "osklet-files/file_source.h"
#include "tests/support/temp_tree.h"

namespace {

using osklet_files::FileSource;
using osklet_files::SwitchWatch;

// Random text of the pieces that make and break switches: the switches,
// quotes that open and close strings of each form, comments, line ends
// and a rare Ctrl-Z.
std::string random_text(std::mt19937& random) {
  static const char* const pieces[] = {
      "-- osklet: off\n", "\t-- osklet: on\r\n", " -- osklet: ignore-line",
      "-- osklet: off",   "osklet:",             "\"",
      "\"[\n",            "]\"",                 "%\n",
      "\t%",              "'",                   "--",
      "x",                "  ",                  "\n",
      "\r\n",             "\t",                  "abcdefghijklmnop",
  };
  std::string text;
  const std::size_t count = random() % 300;
  for (std::size_t i = 0; i < count; ++i) {
    text += pieces[random() % std::size(pieces)];
    if (random() % 500 == 0)
      text += '\x1a';
  }
  return text;
}

// The watch, fed the file in reads of random sizes (some of a byte or
// two, so that the word is cut between reads), turns off the same lines
// as the switches of the whole text; read again from its start where it
// may, or lexing every line from the first.
TEST(SwitchWatch, TurnsOffWhatTheWholeTextsSwitchesDo) {
  temp_tree::Tree tree;
  std::mt19937 random(2026);
  for (int trial = 0; trial < 400; ++trial) {
    const std::string text = random_text(random);
    tree.file("t.e", text);
    const std::string checked = text.substr(0, text.find('\x1a'));
    const checker::SwitchedLines expected = checker::find_switches(checked);
    const std::int64_t lines =
        std::count(checked.begin(), checked.end(), '\n') + 2;
    for (const bool reread : {true, false}) {
      FileSource file;
      ASSERT_EQ(file.open_path(tree.at("t.e")), 0);
      ASSERT_TRUE(file.can_read_at());
      checker::FaultList out;
      SwitchWatch watch(file, reread, out);
      const checker::ByteSource source = watch.source();
      const std::size_t most = random() % 2 == 0 ? 8 : 300;
      char room[300];
      for (;;) {
        const frame::ReadResult r =
            source.read(source.context, room, 1 + random() % most);
        ASSERT_EQ(r.error, 0);
        if (r.size == 0)
          break;
      }
      for (std::int64_t n = 1; n <= lines; ++n)
        ASSERT_EQ(watch.off(n), expected.off(n))
            << "line " << n << " reread " << reread << " of "
            << testing::PrintToString(text);
    }
  }
}

}  // namespace
