// osklet-files and the switches in the source: the lines they turn off
// have no lines written and count for nothing, in a file read once or
// read again from its start, from standard input, at any number of
// workers; --no-switches reports everything, as osklet does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/osklet-files/tool_runs.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"

namespace {

using subprocess::Result;
using temp_tree::Tree;
using tool_runs::run_files;

// osklet's lines for `text` named `shown`, but those of the lines in
// [first, last] (last 0: to the end) and of `also`.
std::string lines_but(tool_runs::OskletOutputs& osklet,
                      const std::string& text, const std::string& shown,
                      std::int64_t first, std::int64_t last,
                      std::vector<std::int64_t> also = {}) {
  const std::string all = osklet.of(text, shown);
  std::string kept;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\n', at) + 1;
    const std::string line = all.substr(at, end - at);
    const std::int64_t number =
        std::stoll(line.substr(shown.size() + 1));
    const bool off = (number >= first && (last == 0 || number <= last)) ||
                     std::find(also.begin(), also.end(), number) != also.end();
    if (!off)
      kept += line;
    at = end;
  }
  return kept;
}

TEST(OskletFilesSwitches, LeaveOutTheLinesTurnedOff) {
  Tree tree;
  tool_runs::OskletOutputs osklet;
  const std::string text =
      "class\tA -- osklet: ignore-line\r\n"  // 1
      "  x\r\n"                              // 2
      "\t-- osklet: off \r\n"                // 3
      "  y\t-- a comment\r\n"                // 4
      "-- osklet: on\r\n"                    // 5
      "  s := \"-- osklet: off\"\r\n"        // 6: a string
      "  z -- osklet: ignore-line\r\n"       // 7
      "  w -- osklet: ignore_line\r\n";      // 8: misspelt
  tree.file("a.e", text);
  tree.file("only.e", "a  b -- osklet: ignore-line\n");
  const std::string a = tree.at("a.e");
  const std::string expected = lines_but(osklet, text, a, 3, 5, {1, 7});
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 3);
  for (const char* jobs : {"1", "3"}) {
    const Result r = run_files({"-j", jobs, a, tree.at("only.e")});
    EXPECT_EQ(r.out, expected) << jobs;
    EXPECT_EQ(r.status, 1);
  }
  // Standard input, which is not read again, gives the same.
  Result r = run_files({"-"}, text);
  EXPECT_EQ(r.out, lines_but(osklet, text, "-", 3, 5, {1, 7}));
  // Faults switched off count for nothing in the status.
  r = run_files({tree.at("only.e")});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
  // Everything, as osklet reports it.
  r = run_files({"--no-switches", a, tree.at("only.e")});
  EXPECT_EQ(r.out, osklet.of(text, a) + osklet.of("a  b -- osklet: "
                                                  "ignore-line\n",
                                                  tree.at("only.e")));
  EXPECT_EQ(r.status, 1);
}

// A file longer than a read: the switch comes after the first block, so
// the text before it is read again to find what the switch stands in.
// The same words in a verbatim string that began blocks before switch
// nothing; the real one after the string's end does.
TEST(OskletFilesSwitches, FollowLiteralsThatBeganBlocksBefore) {
  Tree tree;
  tool_runs::OskletOutputs osklet;
  std::string text;
  std::int64_t lines = 0;
  auto add = [&](const std::string& line) {
    text += line + "\n";
    return ++lines;
  };
  for (int i = 0; i < 500; ++i)
    add("\tx  := y\t-- filler");
  // In the first block, and the words in it far into the second.
  add("\ts := \"[");
  for (int i = 0; i < 3000; ++i)
    add(i == 2500 ? "-- osklet: off" : "  in the string");
  add("]\"");
  for (int i = 0; i < 500; ++i)
    add("\tz  := w");
  const std::int64_t off = add("-- osklet: off");
  for (int i = 0; i < 500; ++i)
    add("\tz  := w");
  ASSERT_GT(text.size(), 2u * 32 * 1024);
  tree.file("big.e", text);
  const std::string expected =
      lines_but(osklet, text, tree.at("big.e"), off, 0);
  for (const char* jobs : {"1", "4"}) {
    const Result r = run_files({"-j", jobs, tree.at("big.e")});
    EXPECT_EQ(r.out, expected) << jobs;
  }
  const Result piped = run_files({"-"}, text);
  EXPECT_EQ(piped.out, lines_but(osklet, text, "-", off, 0));
}

}  // namespace
