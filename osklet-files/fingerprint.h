// The fingerprints of a file's faults, which code scanning and GitLab use
// to follow a fault from run to run: a hash of the shown name, the rule,
// the line's text, the fault's column in it and the line's count among the
// earlier lines of the file with the same text. So two identical faulty
// lines differ, and a fault keeps its fingerprint while lines elsewhere
// come and go. A file reported again under the same name (a PATH named
// twice) has its repeat in the hash too (repeated_names.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace osklet_files {

// 64-bit FNV-1a, continued from `hash`: stable across builds and
// platforms, as fingerprints must be.
inline constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325u;
std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes);

class Fingerprints {
 public:
  // `repeat`: how many times the name was reported before in the run.
  explicit Fingerprints(std::string_view name, std::uint64_t repeat = 0);

  // Starts a line with faults, whose text is `text`. Lines with the same
  // text have the same faults: counting the lines counts each fault.
  void start_line(std::string_view text);
  // The fingerprint of the fault at byte column `column` of that line:
  // the hash of name, NUL, text, NUL, rule, NUL, column, NUL and count,
  // the numbers in decimal; with a repeat, name, NUL, repeat, NUL, text
  // and on.
  std::uint64_t of(std::int32_t column, bool tab) const;

 private:
  std::uint64_t name_hash_;
  std::uint64_t line_hash_ = 0;  // on to the text's NUL
  std::uint64_t count_ = 0;
  // The count of each text met so far, by its hash. Only lines with a
  // fault are counted, so the table grows with them alone.
  std::unordered_map<std::uint64_t, std::uint64_t> seen_;
};

// The 16 lower-case hex digits of `value`, at `into`.
void write_hex(char* into, std::uint64_t value);

}  // namespace osklet_files
