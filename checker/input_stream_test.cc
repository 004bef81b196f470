// The line reader over the input translation: which lines a stream of
// blocks yields.
#include "checker/input_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/line_reader.h"
#include "tests/support/fake_frame.h"

namespace {

using Lines = std::vector<std::string>;

// The lines the read loop hands to the rules, for input arriving in
// `blocks`, each the result of one read.
Lines lines_of(const std::vector<std::string>& blocks, bool console = false) {
  fake_frame::reset();
  fake_frame::set_input(blocks);
  checker::InputStream input(console);
  checker::LineBuffer line;
  EXPECT_TRUE(line.create());
  Lines lines;
  while (!input.ended()) {
    checker::read_line(input, line);
    lines.emplace_back(line.view());
  }
  return lines;
}

const std::string kZ = "\x1A";

TEST(LineReader, NumbersLinesAsTheInputEnds) {
  struct Case {
    std::vector<std::string> blocks;
    Lines lines;
  };
  const Case cases[] = {
      {{}, {""}},  // empty input: one empty line
      {{"a\n"}, {"a", ""}},
      {{"a"}, {"a"}},
      {{"\n\n\n"}, {"", "", "", ""}},
      {{"a\nb"}, {"a", "b"}},
      {{"a", "b\n", "c"}, {"ab", "c"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lines_of(c.blocks), c.lines);
}

TEST(LineReader, TranslatesCrLfAndKeepsOtherCrs) {
  struct Case {
    std::vector<std::string> blocks;
    Lines lines;
  };
  const Case cases[] = {
      {{"a\r\nb\nc\r\n"}, {"a", "b", "c", ""}},
      {{"a\r", "\nb"}, {"a", "b"}},  // the pair split by two reads
      {{"a\rb\n"}, {"a\rb", ""}},
      {{"a\r"}, {"a\r"}},  // a CR last in the input stays
      {{"a\r\r\n"}, {"a\r", ""}},
      {{"a\r", "\r\n"}, {"a\r", ""}},
      {{"a\r\r", "\n"}, {"a\r", ""}},
      {{"\r", "\r", "\r"}, {"\r\r\r"}},
      {{"\r\n\r\n"}, {"", "", ""}},
      {{"a\r", "b"}, {"a\rb"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lines_of(c.blocks), c.lines);
}

TEST(LineReader, CtrlZEndsTheInputOfAFileOrPipe) {
  struct Case {
    std::vector<std::string> blocks;
    Lines lines;
  };
  const Case cases[] = {
      {{"a\nb" + kZ + "\tc\n"}, {"a", "b"}},
      {{"a\n" + kZ + "x\ty\n"}, {"a", ""}},
      {{kZ + "a\tb"}, {""}},
      {{"a\r" + kZ}, {"a\r"}},
      {{"a\r", kZ}, {"a\r"}},
      {{"a\r", kZ + "\n"}, {"a\r"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lines_of(c.blocks), c.lines);
}

TEST(LineReader, ReadsNothingAfterACtrlZ) {
  lines_of({"a" + kZ, "more\n", "and more\n"});
  EXPECT_EQ(fake_frame::reads(), 1);
}

TEST(LineReader, PassesEveryOtherByte) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != '\n' && b != '\r' && b != 0x1A)
      all.push_back(static_cast<char>(b));
  EXPECT_EQ(lines_of({all + "\n"}), (Lines{all, ""}));
}

TEST(LineReader, GivesTheSameLinesForEverySplitOfTheInput) {
  using namespace std::string_literals;
  const std::string input =
      "a\r\n\r\r\nb\rc\n\r\n\n\x00\xFF\r\r\n\r"s + kZ + "never";
  const Lines whole = lines_of({input});
  ASSERT_EQ(whole, (Lines{"a", "\r", "b\rc", "", "", std::string("\0\xFF\r", 3),
                          "\r"}));
  for (std::size_t i = 1; i < input.size(); ++i)
    for (std::size_t j = i + 1; j < input.size(); ++j)
      EXPECT_EQ(lines_of({input.substr(0, i), input.substr(i, j - i),
                          input.substr(j)}),
                whole)
          << "split at " << i << " and " << j;
}

TEST(LineReader, HoldsALongLineWhole) {
  const std::string line(100000, 'x');
  std::vector<std::string> blocks;
  const std::string input = line + "\nnext\n";
  for (std::size_t at = 0; at < input.size(); at += 4096)
    blocks.push_back(input.substr(at, 4096));
  EXPECT_EQ(lines_of(blocks), (Lines{line, "next", ""}));
}

TEST(LineReader, AtATerminalCtrlZEndsOrDropsTheTypedLine) {
  struct Case {
    std::vector<std::string> blocks;
    Lines lines;
  };
  const Case cases[] = {
      // first on a typed line: the end of the input
      {{"a\n", kZ + "b\n", "c\n"}, {"a", ""}},
      {{kZ + "\n"}, {""}},
      // later in a line: it and the rest of the typed line go, and the next
      // typed line continues the same line
      {{"ab" + kZ + "cd\n", "ef\n"}, {"abef", ""}},
      {{"ab" + kZ + "cd", "still dropped\n", "gh\n"}, {"abgh", ""}},
      {{"ab" + kZ + "cd\r\n", "ef\r\n"}, {"abef", ""}},
      {{"ab" + kZ + "\n", kZ + "\n"}, {"ab"}},
      // first on the typed line that follows a dropped tail: the end
      {{"ab" + kZ + "cd\n", kZ + "\n", "x\ty\n"}, {"ab"}},
      {{"ab\n"}, {"ab", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lines_of(c.blocks, /*console=*/true), c.lines);
}

TEST(LineReader, AReadErrorEndsTheInputAndIsKept) {
  fake_frame::reset();
  fake_frame::set_input({"a\nb"}, /*error=*/5);
  checker::InputStream input(false);
  checker::LineBuffer line;
  ASSERT_TRUE(line.create());
  checker::read_line(input, line);
  EXPECT_EQ(line.view(), "a");
  EXPECT_EQ(input.error(), 0);
  checker::read_line(input, line);
  EXPECT_TRUE(input.ended());
  EXPECT_EQ(input.error(), 5);
}

}  // namespace

// A stream reads from the source it is given, not from standard input, and
// a failing source ends it with the source's error.
TEST(InputStream, ReadsFromTheSourceItIsGiven) {
  struct Source {
    std::vector<std::string> blocks;
    std::size_t next = 0;
    int error = 0;
    static frame::ReadResult read(void* context, char* into, std::size_t) {
      Source& s = *static_cast<Source*>(context);
      if (s.next == s.blocks.size())
        return {0, s.error};
      const std::string& block = s.blocks[s.next++];
      block.copy(into, block.size());
      return {block.size(), 0};
    }
  };
  for (const int error : {0, 5}) {
    fake_frame::reset();
    fake_frame::set_input({"from standard input\n"});
    Source source{{"a\r", "\nb"}, 0, error};
    checker::InputStream input(false, {Source::read, &source});
    checker::LineBuffer line;
    ASSERT_TRUE(line.create());
    Lines lines;
    while (!input.ended()) {
      checker::read_line(input, line);
      lines.emplace_back(line.view());
    }
    EXPECT_EQ(lines, (Lines{"a", "b"}));
    EXPECT_EQ(input.error(), error);
    EXPECT_EQ(fake_frame::reads(), 0);
  }
}
