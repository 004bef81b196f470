/*
 * Builds the summary lines of a run from its counts, each number passing through grouped and most
 * through counted, which adds the noun.
 */
#include "osklet-files/count_line.h"

namespace osklet_files {

std::string grouped(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Goes from the right, so an inserted comma never shifts a place still to come: "1234567"
  // becomes "1234,567", then "1,234,567". At 3 or fewer digits left it stops, so no comma leads.
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, 1, ',');
  return digits;
}

namespace {

// Zero takes the plural: "0 files".
std::string counted(std::uint64_t number, const char* one, const char* many) {
  return grouped(number) + " " + (number == 1 ? one : many);
}

}  // namespace

std::string count_line(const RunCounts& counts) {
  std::string line =
      counts.faults == 0
          ? std::string("no faults")
          : counted(counts.faults, "fault", "faults") + " in " +
                counted(counts.faulty_files, "file", "files");
  line += "; " + counted(counts.files_checked, "file", "files") + " checked";
  if (counts.failed > 0)
    line += "; " + grouped(counts.failed) + " could not be checked";
  return line;
}

std::string fix_line(const RunCounts& counts) {
  std::string line = "fixed " +
                     counted(counts.fixed_faults, "fault", "faults") + " in " +
                     counted(counts.fixed_files, "file", "files") + "; " +
                     grouped(counts.faults) + " left";
  if (counts.failed > 0)
    line += "; " + grouped(counts.failed) + " could not be fixed";
  return line;
}

}  // namespace osklet_files
