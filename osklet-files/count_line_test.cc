/*
 * Checks the digit grouping at its edges and the whole text of count_line for several sets of
 * counts.
 */
#include "osklet-files/count_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using osklet_files::count_line;
using osklet_files::grouped;
using osklet_files::RunCounts;

TEST(CountLine, GroupsDigitsByThree) {
  EXPECT_EQ(grouped(0), "0");
  // 999 and 1000 lie on either side of the first comma.
  EXPECT_EQ(grouped(999), "999");
  EXPECT_EQ(grouped(1000), "1,000");
  EXPECT_EQ(grouped(123456), "123,456");
  EXPECT_EQ(grouped(1234567), "1,234,567");
  // The largest std::uint64_t: 20 digits, so the first group has two.
  EXPECT_EQ(grouped(18446744073709551615u), "18,446,744,073,709,551,615");
}

TEST(CountLine, TellsFaultsFilesAndWhatFailed) {
  struct Case {
    RunCounts counts;
    std::string line;
  };
  // The four values are faults, faulty_files, files_checked and failed, in that order; the --fix
  // counts stay 0.
  const Case cases[] = {
      {{0, 0, 0, 0}, "no faults; 0 files checked"},
      {{0, 0, 1, 0}, "no faults; 1 file checked"},
      {{1, 1, 1, 0}, "1 fault in 1 file; 1 file checked"},
      {{1234, 56, 7890, 0}, "1,234 faults in 56 files; 7,890 files checked"},
      {{2, 1, 3, 2}, "2 faults in 1 file; 3 files checked; 2 could not be "
                     "checked"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(count_line(c.counts), c.line);
}

}  // namespace
