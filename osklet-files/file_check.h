// The check of one file or of standard input: osklet's reader and rules,
// with a file's name in front of each diagnostic line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "checker/diagnostic_output.h"
#include "checker/line_buffer.h"
#include "checker/source_switches.h"
#include "osklet-files/file_source.h"
#include "osklet-files/held_output.h"
#include "osklet-files/report.h"

namespace osklet_files {

// What a worker reads with, reused from file to file: the room for the
// blocks it reads and the line buffer. A file is read in blocks of
// kReadSize, which take most class files whole, in one read: fewer calls
// than osklet's 4096-byte blocks, and faster when the workers are few (on
// bench/run's trees, a tenth at -j 1, nothing measurable at one worker
// for each of 15 processors).
//
// A line buffer that failed, or grew past kKeptCapacity for a long line,
// is made anew for the next file, so that one long line does not hold its
// memory for the rest of the run.
class Reader {
 public:
  static constexpr std::size_t kReadSize = 32 * 1024;
  static constexpr std::int32_t kKeptCapacity = 1 << 20;

  // The buffer for the next file; nullptr without memory for one.
  checker::LineBuffer* line();
  // The room for the blocks; empty without memory for it (then the
  // stream's own serves).
  std::span<char> room();
  // Gives back both, made again when next asked for.
  void release() {
    line_.reset();
    room_.reset();
    tried_room_ = false;
  }

 private:
  std::optional<checker::LineBuffer> line_;
  std::unique_ptr<char[]> room_;
  bool tried_room_ = false;
};

inline constexpr std::string_view kNoMemoryForCheck =
    "out of memory for its check";

inline constexpr std::string_view kUtf16Text =
    "UTF-16 text, which is not checked (save it as UTF-8)";

// Checks `file` from its first line to its end, writing its diagnostic
// lines to `out`, or with `report` the report's entries (the file is one
// of PATH `path`, by its node's id); how the check ended. `ctrl_z` tells
// whether a Ctrl-Z ended the input. A text that begins with a UTF-16
// byte-order mark is not checked but told as kUtf16Text. With `switches`,
// the switches in its comments turn lines off (source_switches.h): their
// faults are neither written nor counted, and a report that lists them
// marks them.
Failure check_file(FileSource& file, Reader& reader,
                   checker::DiagnosticOutput& out, bool& ctrl_z,
                   const Report* report = nullptr,
                   bool standard_input = false, std::uint64_t path = 0,
                   bool switches = false);

// Checks `text`, a file's bytes in memory, as check_file checks a file,
// the lines `switches` tells are off switched off (none for nullptr).
Failure check_text(std::string_view text, Reader& reader,
                   checker::DiagnosticOutput& out,
                   const Report* report = nullptr, std::uint64_t path = 0,
                   const checker::SwitchedLines* switches = nullptr);

}  // namespace osklet_files
