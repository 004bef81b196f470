// The check of one file or of standard input: osklet's reader and rules,
// with a file's name in front of each diagnostic line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "checker/diagnostic_output.h"
#include "checker/line_buffer.h"
#include "osklet-files/ordered_output.h"
#include "osklet-files/report.h"
#include "osklet-files/walk.h"

namespace osklet_files {

// A worker's line buffer, reused from file to file. One that failed, or
// grew past kKeptCapacity for a long line, is made anew for the next file,
// so that one long line does not hold its memory for the rest of the run.
class LineHolder {
 public:
  static constexpr std::int32_t kKeptCapacity = 1 << 20;

  // The buffer for the next file; nullptr without memory for one.
  checker::LineBuffer* get();

 private:
  std::optional<checker::LineBuffer> line_;
};

inline constexpr std::string_view kUtf16Text =
    "UTF-16 text, which is not checked (save it as UTF-8)";

// Checks `item` (a file or standard input) from its first line to its
// end, writing its diagnostic lines to `out`, or with `report` the
// report's entries; how the check ended. A text that begins with a UTF-16
// byte-order mark is not checked but told as kUtf16Text.
Failure check_item(const Item& item, LineHolder& line,
                   checker::DiagnosticOutput& out,
                   const Report* report = nullptr);

}  // namespace osklet_files
