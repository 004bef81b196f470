// The switches of a file being checked, found as its bytes are read: the
// watch stands between the file and the reader, so it sees every line
// before the checker does. Until the switch word turns up it only looks
// for it, one search a read; the lines before that word are never off.
// Once it turns up, the lexer reads the text from its start (a regular
// file is read again up to where the reads are) and then every line as it
// comes, and the output drops the faults of the lines switched off. A
// source that cannot be read again (a pipe, standard input) has every line
// read by the lexer from the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checker/diagnostic_output.h"
#include "checker/input_stream.h"
#include "checker/literal_lexer.h"
#include "checker/source_switches.h"

namespace osklet_files {

class FileSource;

class SwitchWatch {
 public:
  // Watches the reads of `file`; once a switch may be there, `out` drops
  // the faults of the lines off. `reread`: whether the file can be read
  // again from its start (FileSource::read_at).
  SwitchWatch(FileSource& file, bool reread, checker::DiagnosticOutput& out);
  // The output no longer asks it.
  ~SwitchWatch() { out_.set_filter(nullptr); }
  SwitchWatch(const SwitchWatch&) = delete;
  SwitchWatch& operator=(const SwitchWatch&) = delete;

  // What the reader reads from: the file's bytes, seen on their way.
  checker::ByteSource source() { return {read, this}; }

  // Whether the faults of line `number` are switched off; lines are asked
  // about once the reader has read them.
  bool off(std::int64_t number) const {
    return active_ && lines_.off(number);
  }

 private:
  static frame::ReadResult read(void* watch, char* into, std::size_t size);
  void look(std::string_view bytes);
  void activate();
  void feed(std::string_view bytes);
  void line(std::string_view text, bool ended_by_lf);
  void end();

  FileSource& file_;
  const checker::ByteSource inner_;
  const bool reread_;
  checker::DiagnosticOutput& out_;
  bool active_ = false;
  bool done_ = false;  // a Ctrl-Z or the end: no line comes after
  std::uint64_t offset_ = 0;  // the bytes read so far
  // The last bytes read before, where a word may begin that ends in the
  // next read.
  char tail_[8];
  std::size_t tail_size_ = 0;
  checker::LiteralLexer lexer_;
  checker::SwitchedLines lines_;
  std::int64_t number_ = 1;  // of the line the next byte fed is in
  std::string partial_;      // its bytes so far
};

}  // namespace osklet_files
