// osklet-files at the limit of a line: one longer than 2147483647 bytes
// cannot be held, is told with its file's name, and the run goes on with
// the next file; a line of four million faults gives its report, in every
// format, in the memory its lines take. Gigabytes through a pipe, so this
// carries the label "slow".

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/sanitizers.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"

namespace {

using subprocess::Child;

TEST(OskletFilesLimits, ALineTooLongEndsItsFileAndTheRunGoesOn) {
  temp_tree::Tree tree;
  tree.file("next.e", "a  b\n");
  Child child({{"osklet-files", "-", tree.at("next.e")}, OSKLET_FILES_PATH});
  std::thread writer([&] {
    const std::string first = "x\tx\n";
    if (write(child.in(), first.data(), first.size()) ==
        static_cast<ssize_t>(first.size()))
      subprocess::write_repeated(child.in(), 'y', 2147483648LL);
    child.close_in();
  });
  const subprocess::Result r = child.finish();
  writer.join();
  EXPECT_EQ(r.out, "-:1:2:tab(s) not at the beginning of line\n" +
                       tree.at("next.e") + ":1:3:double spaces\n");
  EXPECT_EQ(r.err, "osklet-files: -: line 2 is longer than 2147483647 bytes\n");
  EXPECT_EQ(r.status, 2);
}

// What a run wrote to standard output, read as it comes and never held
// whole: how often `mark` appears in it, and its last bytes.
struct Counted {
  std::int64_t marks = 0;
  std::string tail;
};

Counted count_output(int fd, std::string_view mark) {
  Counted counted;
  std::vector<char> block(1 << 20);
  std::string text;  // what a mark cut by a read began with, then the read
  for (;;) {
    const ssize_t n = read(fd, block.data(), block.size());
    if (n <= 0)
      break;
    const std::string_view read_now(block.data(), static_cast<std::size_t>(n));
    text += read_now;
    for (std::size_t at = 0;
         (at = text.find(mark, at)) != std::string::npos; at += mark.size())
      ++counted.marks;
    // Fewer bytes than a mark: none of them is counted yet.
    text.erase(0, text.size() - std::min(text.size(), mark.size() - 1));
    counted.tail += read_now;
    counted.tail.erase(0, counted.tail.size() -
                              std::min<std::size_t>(counted.tail.size(), 4096));
  }
  return counted;
}

// A line of 4 MiB of spaces: 4,194,303 double spaces, each an entry of the
// report. Under an address-space limit in which its lines are written,
// every format writes every entry and the next file's, to the end of the
// report; a report that held a line's entries (and a copy of them) took
// gigabytes, and failed the file.
TEST(OskletFilesLimits, ALineOfMillionsOfFaultsGivesItsReportInLittleMemory) {
#if defined(TOOLS_UNDER_ASAN) || defined(TOOLS_UNDER_TSAN)
  GTEST_SKIP() << "a sanitizer's shadow memory needs more address space "
                  "than the limit";
#endif
  temp_tree::Tree tree;
  constexpr std::int64_t kSpaces = 4 << 20;
  tree.file("long.e", "x" + std::string(kSpaces, ' ') + "y\n");
  tree.file("next.e", "a\tb\n");
  struct Case {
    const char* format;
    std::string_view mark;  // once in each entry
    std::string_view end;   // how the report ends
  };
  const Case cases[] = {
      {"gnu", "\n", ":1:2:tab(s) not at the beginning of line\n"},
#ifdef TOOLS_JSON
      {"sarif", "\"ruleId\"", "}\n"},
      // The tab of next.e, the last, with the fix of its line.
      {"rdjsonl", "\n", "\"text\":\"a b\"}]}\n"},
      {"gitlab", "\"check_name\"", "]\n"},
#endif
  };
  for (const Case& c : cases) {
    Child child({{"sh", "-c", "ulimit -v 150000 && exec \"$0\" \"$@\"",
                  OSKLET_FILES_PATH, "-j", "2",
                  std::string("--format=") + c.format, tree.at("long.e"),
                  tree.at("next.e")},
                 "/bin/sh"});
    child.close_in();
    const Counted counted = count_output(child.out(), c.mark);
    const subprocess::Result r = child.finish();
    EXPECT_EQ(r.err, "") << c.format;
    EXPECT_EQ(r.status, 1) << c.format;
    EXPECT_EQ(counted.marks, kSpaces - 1 + 1) << c.format;
    EXPECT_TRUE(counted.tail.ends_with(c.end)) << c.format << ": "
                                               << counted.tail;
    EXPECT_NE(counted.tail.find("next.e"), std::string::npos) << c.format;
  }
}

}  // namespace
