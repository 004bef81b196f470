#include "checker/fault_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "checker/check_stream.h"
#include "checker/layout_rules.h"
#include "tests/support/reference_check.h"

namespace {

// A text in memory as a byte source, handed over in pieces of `piece`.
struct Memory {
  std::string_view text;
  std::size_t piece;

  static frame::ReadResult read(void* context, char* into,
                                std::size_t capacity) {
    Memory& m = *static_cast<Memory*>(context);
    const std::size_t n = std::min({capacity, m.piece, m.text.size()});
    m.text.copy(into, n);
    m.text.remove_prefix(n);
    return {n, 0};
  }
};

// The faults of `input`, read as a file is, written back as osklet's lines.
std::string as_lines(const std::string& input, std::size_t piece) {
  Memory memory{input, piece};
  checker::InputStream stream(false, {Memory::read, &memory});
  checker::LineBuffer line;
  EXPECT_TRUE(line.create());
  checker::CheckerState state;
  checker::FaultList faults;
  EXPECT_EQ(checker::check_stream(state, stream, line, faults).reason,
            checker::StreamEnd::Reason::end_of_input);
  std::string text;
  for (const checker::FaultList::Fault& f : faults.faults())
    text += "-:" + std::to_string(f.line_number) + ":" +
            std::to_string(f.column) + ":" +
            std::string(f.tab ? checker::kTabMessage
                              : checker::kDoubleSpaceMessage) +
            "\n";
  return text;
}

// Every fault reaches the list as a record, also those the scan makes in
// runs (double spaces) and those of lines longer than a block.
TEST(FaultList, HoldsEveryFaultOfTheLinesOutput) {
  std::mt19937 random(2027);
  const char* pieces[] = {" ", "  ", "\t", "-", "--", "x", "\n", "\r\n",
                          "\xC3\xA9", "\x1A"};
  for (int round = 0; round < 300; ++round) {
    std::string input;
    const int count = static_cast<int>(random() % 3000);
    for (int i = 0; i < count; ++i) {
      const std::size_t p = random() % 10;
      if (p == 9 && random() % 20 != 0)
        continue;  // a Ctrl-Z now and then
      input += pieces[p];
    }
    if (round % 10 == 0)
      input += std::string(9000, ' ') + "\tx\n";
    const std::size_t piece = 1 + random() % 5000;
    EXPECT_EQ(as_lines(input, piece),
              reference_check::file_diagnostics(input))
        << "round " << round;
  }
}

}  // namespace
