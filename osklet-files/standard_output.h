// osklet-files' standard output and standard error. Only one thread writes
// at a time: the one that holds the head of the output order (walk.h).
//
// To anything but a terminal (a file, a pipe, the null device) output is
// gathered in blocks of kBlockSize, and the lines of the item at the head
// are made in place there. To a terminal each piece leaves at once. On
// Windows each LF leaves as CR LF, through the frame's buffer, as for the
// other tools.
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
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "checker/diagnostic_output.h"
#include "common/output_buffer.h"

namespace osklet_files {

class StandardOutput {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  // Pieces gathered for one write at most.
  static constexpr std::size_t kMostPieces = 1024;

  // Attaches the streams. Call it before any thread but the first starts:
  // on POSIX it gives SIGPIPE its default action, unblocked.
  // `output_closed`: the process started with standard output closed, so
  // that the first byte to go there is a write error.
  void start(bool output_closed = false);

  // Every byte of standard output leaves as it is, no LF as CR LF: for a
  // text that is itself the output (--fix -, --diff). Standard error keeps
  // its line ends. Before anything is written.
  void use_binary();

  // Standard output is a terminal, which gets every piece at once.
  bool interactive() const { return interactive_; }
  // Standard output is a terminal that shows the colours of SGR sequences
  // (on Windows, a console that takes them); asking may make it take them.
  bool shows_colors();
  // Standard error is a terminal.
  bool error_interactive() const;

  void write(std::string_view bytes);
  // Writes the bytes of the chunks, which stay untouched until send() or
  // the next write of any kind, when they go out in one system call with
  // what is held before them: no copy of held output on the way out.
  void write_chunks(const struct Chunk* first);
  void send();
  // Writes the piece that `make` makes in `size` bytes of room, in place
  // where it can.
  void write_made(std::size_t size, checker::DiagnosticOutput::Maker make,
                  const void* context);
  // Gathers what is written into blocks of `size` bytes rather than
  // kBlockSize, before anything is: for a report, read when it is whole,
  // where a system call for each block costs more than the checks (a
  // report is several times as long as the lines). Without the memory, the
  // blocks stay as they are.
  void gather(std::size_t size);
  // The first byte of the next write that has any is left out: a report
  // leads each entry with a separator, which its first entry must not
  // have. keep_next_byte() takes that back when no entry came.
  void leave_out_next_byte() { leave_out_ = true; }
  void keep_next_byte() { leave_out_ = false; }
  // Hands on what is held.
  void flush();
  // One line on standard error, the line end added, after what standard
  // output holds.
  void error_line(std::initializer_list<std::string_view> pieces);
  void error_line(std::span<const std::string_view> pieces);
  // A piece of a line on standard error as it is, the line end added after
  // the `last`: for a line too long to join with the memory left.
  void error_piece(std::string_view piece, bool last);

 private:
  static std::string_view error_line_end();
  void pass(std::string_view bytes);
  void send_if_pending() {
    if (!pieces_.empty())
      send();
  }

  // Anything but a terminal: the block.
  std::unique_ptr<char[]> block_;
  std::size_t block_size_ = 0;
  std::size_t used_ = 0;
  // The frame's buffer, which translates line ends, and writes each piece
  // at once to a terminal.
  frame::OutputBuffer buffer_;
  bool interactive_ = false;
  bool text_mode_ = false;
  bool leave_out_ = false;
  // Chunks to write, after the block's `used_` bytes when they are there.
  std::vector<std::string_view> pieces_;
};

// The platform half.
namespace platform_streams {

// Readies the streams: on POSIX gives SIGPIPE its default action; on
// Windows tells a console, which gets UTF-16, from a file or pipe. On
// POSIX a closed standard output has the null device in its place, which
// would take every byte: `output_closed` makes each write to it fail.
void prepare(bool output_closed);
// Asks for a larger pipe, when standard output is one.
void widen_pipe();
bool output_is_terminal();
bool error_is_terminal();
// Whether the terminal that is standard output shows SGR colours, readying
// it to where it must.
bool output_shows_colors();
bool text_mode();  // each LF leaves as CR LF
// Writes all of it to standard output, or ends the process as above.
void write_output(const char* data, std::size_t size);
// The same for the pieces, one after the other.
void write_output(const std::string_view* pieces, std::size_t count);
// Writes all of it to standard error; a failure loses it.
void write_error(const char* data, std::size_t size);

}  // namespace platform_streams

}  // namespace osklet_files
