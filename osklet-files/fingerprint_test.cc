#include "osklet-files/fingerprint.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using osklet_files::Fingerprints;
using osklet_files::fnv1a;
using osklet_files::kFnvBasis;

// The fingerprints of the faults at `columns` of each line of `lines`,
// every line taken as faulty there.
std::vector<std::uint64_t> of_lines(std::string_view name,
                                    const std::vector<std::string>& lines,
                                    std::vector<std::int32_t> columns = {3}) {
  Fingerprints f(name);
  std::vector<std::uint64_t> hashes;
  for (const std::string& line : lines) {
    f.start_line(line);
    for (const std::int32_t c : columns) {
      hashes.push_back(f.of(c, false));
      hashes.push_back(f.of(c, true));
    }
  }
  return hashes;
}

TEST(Fingerprints, HashWithFnv1aAsPublished) {
  // The published 64-bit FNV-1a values of "" and "a" and "foobar".
  EXPECT_EQ(fnv1a(kFnvBasis, ""), 0xcbf29ce484222325u);
  EXPECT_EQ(fnv1a(kFnvBasis, "a"), 0xaf63dc4c8601ec8cu);
  EXPECT_EQ(fnv1a(kFnvBasis, "foobar"), 0x85944171f73967e8u);
  char hex[16];
  osklet_files::write_hex(hex, 0x0123456789abcdefu);
  EXPECT_EQ(std::string(hex, 16), "0123456789abcdef");
}

TEST(Fingerprints, AreTheHashOfNameRuleTextColumnAndCount) {
  Fingerprints f("src/a.e");
  f.start_line("a  b");
  const std::string text =
      std::string("src/a.e") + '\0' + "a  b" + '\0' + "double-space" + '\0' +
      "3" + '\0' + "0";
  EXPECT_EQ(f.of(3, false), fnv1a(kFnvBasis, text));
}

TEST(Fingerprints, DifferForEqualLinesAndStayWhenOtherLinesChange) {
  const std::vector<std::string> lines = {"a  b", "x  y", "a  b", "a  b"};
  const std::vector<std::uint64_t> hashes = of_lines("a.e", lines, {3, 7});
  EXPECT_EQ(std::set<std::uint64_t>(hashes.begin(), hashes.end()).size(),
            hashes.size());

  // A new line before them, another text, and one removed between: each
  // fault keeps its fingerprint while its line's count stays. Each line
  // has four faults.
  const std::vector<std::uint64_t> moved =
      of_lines("a.e", {"new  line", "a  b", "x  y", "other  text", "a  b"},
               {3, 7});
  const auto lines_of = [](const std::vector<std::uint64_t>& h, int first,
                           int count) {
    return std::vector<std::uint64_t>(h.begin() + 4 * first,
                                      h.begin() + 4 * (first + count));
  };
  EXPECT_EQ(lines_of(hashes, 0, 2), lines_of(moved, 1, 2));
  EXPECT_EQ(lines_of(hashes, 2, 1), lines_of(moved, 4, 1));

  // Another name: other fingerprints.
  EXPECT_NE(of_lines("b.e", lines), of_lines("a.e", lines));
}

}  // namespace
