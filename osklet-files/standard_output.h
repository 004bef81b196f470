// osklet-files' standard output and standard error. Only one thread writes
// at a time: the one whose file is next in the output (ordered_output.h).
// Output passes the frame's buffer, so its blocks and line ends are those
// of the other tools: 4096-byte blocks to a file or pipe, each piece at
// once to a character device, each LF as CR LF on Windows.
//
// A failed write ends the process at once: "osklet-files: write error:
// REASON" on standard error, status 2. A reader that goes away ends it by
// SIGPIPE's default action, as it ends any filter (Windows, which has no
// such signal: silently, status 2). On Windows a console gets the text as
// UTF-16, so that it shows every name; a file or pipe gets UTF-8. One
// header; the platform half is standard_output-posix.cc or
// standard_output-win32.cc.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/output_buffer.h"

namespace osklet_files {

class StandardOutput {
 public:
  // Attaches the streams. Call it before any thread but the first starts:
  // on POSIX it gives SIGPIPE its default action, unblocked.
  void start();

  // Standard output is a character device, which gets every piece at once.
  bool interactive() const { return interactive_; }

  void write(std::string_view bytes);
  // Gathers what is written into blocks of up to `size` bytes before it
  // goes on: for a report, read when it is whole, where a system call
  // for each piece costs more than the checks (a report is several times
  // as long as the lines). Not on a character device, which gets every
  // piece at once.
  void gather(std::size_t size);
  // The first byte of the next write that has any is left out: a report
  // leads each entry with a separator, which its first entry must not
  // have. keep_next_byte() takes that back when no entry came.
  void leave_out_next_byte() { leave_out_ = true; }
  void keep_next_byte() { leave_out_ = false; }
  // Hands on what the buffers hold.
  void flush();
  // One line on standard error, the line end added, after what standard
  // output holds.
  void error_line(std::initializer_list<std::string_view> pieces);

 private:
  void pass(std::string_view bytes);

  frame::OutputBuffer buffer_;
  std::size_t block_size_ = 0;  // 0: no gathering
  std::string block_;
  bool interactive_ = false;
  bool text_mode_ = false;
  bool leave_out_ = false;
};

// The platform half.
namespace platform_streams {

// Readies the streams: on POSIX gives SIGPIPE its default action; on
// Windows tells a console, which gets UTF-16, from a file or pipe.
void prepare();
bool output_is_character_device();
bool text_mode();  // each LF leaves as CR LF
// Writes all of it to standard output, or ends the process as above.
void write_output(const char* data, std::size_t size);
// Writes all of it to standard error; a failure loses it.
void write_error(const char* data, std::size_t size);

}  // namespace platform_streams

}  // namespace osklet_files
