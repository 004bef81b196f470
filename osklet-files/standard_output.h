// osklet-files' standard output and standard error. Only one thread writes
// at a time: the one that holds the head of the output order (walk.h).
//
// To a file, a pipe or the null device, output is gathered in blocks of
// kBlockSize and the lines of the item at the head are made in place
// there. To a terminal, each piece leaves at once. On Windows each LF
// leaves as CR LF, through the frame's buffer, as for the other tools.
//
// A failed write ends the process at once: "osklet-files: write error:
// REASON" on standard error, status 2. A reader that goes away ends it by
// SIGPIPE's default action, as it ends any filter (Windows, which has no
// such signal: silently, status 2). One header; the platform half is
// standard_output-posix.cc or standard_output-win32.cc.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "checker/diagnostic_output.h"
#include "common/output_buffer.h"

namespace osklet_files {

class StandardOutput {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // Attaches the streams. Call it before any thread but the first starts:
  // on POSIX it gives SIGPIPE its default action, unblocked.
  void start();

  // Standard output is a terminal, which gets every piece at once.
  bool interactive() const { return interactive_; }

  void write(std::string_view bytes);
  // Writes the line that `make` makes in `size` bytes of room, in place
  // where it can.
  void write_made(std::size_t size, checker::DiagnosticOutput::Maker make,
                  const void* context);
  // Hands on what is held.
  void flush();
  // One line on standard error, the line end added, after what standard
  // output holds.
  void error_line(std::initializer_list<std::string_view> pieces);

 private:
  void write_block(std::string_view bytes);

  // Files and pipes without a line-end translation: the block.
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
  // Else the frame's buffer, which translates line ends and writes each
  // piece at once to a terminal.
  frame::OutputBuffer buffer_;
  bool interactive_ = false;
  bool text_mode_ = false;
};

// The platform half.
namespace platform_streams {

// Gives SIGPIPE its default action; false where there is no such signal.
void prepare();
bool output_is_terminal();
bool text_mode();  // each LF leaves as CR LF
// Writes all of it to standard output, or ends the process as above.
void write_output(const char* data, std::size_t size);
// Writes all of it to standard error; a failure loses it.
void write_error(const char* data, std::size_t size);

}  // namespace platform_streams

}  // namespace osklet_files
