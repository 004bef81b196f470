// The layout check done the slow, obvious way, one byte after another, for
// comparing the fast check with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference_check {

// The diagnostic lines of one line (without its LF) numbered `number`.
std::string line_diagnostics(std::int64_t number, std::string_view line);

// Everything osklet writes for `input` read from a file or pipe: CR LF read
// as LF, a Ctrl-Z ends the input, one more empty line after a final LF.
std::string file_diagnostics(std::string_view input);

// The faults of file_diagnostics' lines, read back from them.
struct Fault {
  std::int64_t line;
  std::int32_t column;  // a byte, from 1
  bool tab;             // the tab rule's; else the double-space rule's
  bool operator==(const Fault&) const = default;
};
std::vector<Fault> file_faults(std::string_view input);

}  // namespace reference_check
