// The line on standard error at the end of a run at a terminal: how many
// faults, in how many files, of how many checked.
#pragma once

#include <cstdint>
#include <string>

namespace osklet_files {

// `number` in decimal, its digits in groups of three split by commas:
// "1,234,567".
std::string grouped(std::uint64_t number);

struct RunCounts {
  std::uint64_t faults = 0;
  std::uint64_t faulty_files = 0;
  std::uint64_t files_checked = 0;
  std::uint64_t failed = 0;  // items that could not be checked
  // --fix: the faults fixed and the files rewritten.
  std::uint64_t fixed_faults = 0;
  std::uint64_t fixed_files = 0;
};

// "1,234 faults in 56 files; 789 files checked", "no faults; 1 file
// checked", with "; 2 could not be checked" after where some could not.
std::string count_line(const RunCounts& counts);

// The line at the end of a --fix run, at a terminal or not: "fixed 1,234
// faults in 56 files; 7 left", with "; 2 could not be fixed" after where
// some could not be checked or written.
std::string fix_line(const RunCounts& counts);

}  // namespace osklet_files
