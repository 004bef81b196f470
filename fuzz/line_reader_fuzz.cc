// The line reader over the input translation, with the input cut into
// reads of sizes the fuzzer picks. Layout of an input:
//
//   byte 0      bit 0 set: standard input is a terminal, else a file/pipe
//   byte 1      k, the number of read sizes that follow
//   k bytes     read sizes, used in turn: b + 1 bytes, 255 a whole 4096
//   the rest    the bytes of standard input
//
// The lines, the end and the number of reads must be the same as when the
// same bytes come in whole reads of 4096, and the lines must be those of a
// plain byte-by-byte reading of the translation rules.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "checker/input_stream.h"
#include "checker/line_buffer.h"
#include "checker/line_reader.h"
#include "fuzz/reads.h"
#include "tests/support/fake_frame.h"

namespace {

constexpr char kCtrlZ = 0x1A;

using Lines = std::vector<std::string>;

struct Reading {
  Lines lines;
  int reads = 0;
};

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "line reader: %s\n", what);
    std::abort();
  }
}

// The read loop of the checker over reads that deliver `blocks`.
Reading read_all(const std::vector<std::string>& blocks, bool terminal) {
  fake_frame::reset();
  fake_frame::set_input(blocks);
  checker::InputStream input(terminal);
  checker::LineBuffer line;
  require(line.create(), "no memory for the line buffer");
  Reading reading;
  while (!input.ended()) {
    checker::read_line(input, line);
    require(line.failure() == checker::LineBuffer::Failure::none,
            "a short line could not be held");
    reading.lines.emplace_back(line.view());
  }
  require(input.error() == 0, "a read error out of nowhere");
  reading.reads = fake_frame::reads();
  return reading;
}

// The translation rules read byte by byte. Sets `end` to the position of
// the Ctrl-Z that ends the input, or npos.
Lines reference(std::string_view raw, bool terminal, std::size_t& end) {
  end = std::string_view::npos;
  // Ctrl-Z: from a file or pipe it ends the input; at a terminal it does
  // so first on a typed line, and later drops itself and the rest of the
  // typed line, its LF included.
  std::string kept;
  bool at_line_start = true;
  bool dropping = false;
  for (std::size_t i = 0; i < raw.size() && end == std::string_view::npos;
       ++i) {
    const char c = raw[i];
    if (!terminal) {
      if (c == kCtrlZ)
        end = i;
      else
        kept += c;
    } else if (dropping) {
      if (c == '\n') {
        dropping = false;
        at_line_start = true;
      }
    } else if (c == kCtrlZ) {
      if (at_line_start)
        end = i;
      else
        dropping = true;
    } else {
      kept += c;
      at_line_start = c == '\n';
    }
  }
  // CR LF is LF; every other CR stays.
  std::string text;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (!(kept[i] == '\r' && i + 1 < kept.size() && kept[i + 1] == '\n'))
      text += kept[i];
  // Every LF ends a line; what follows the last one is the last line, even
  // when it is empty.
  Lines lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

// The number of reads made: up to the one that delivers the ending Ctrl-Z,
// or all of them and the one that finds the end.
int reads_until(const std::vector<std::string>& blocks, std::size_t end) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    at += blocks[i].size();
    if (end < at)
      return static_cast<int>(i) + 1;
  }
  return static_cast<int>(blocks.size()) + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const bool terminal = !rest.empty() && (rest[0] & 1) != 0;
  rest.remove_prefix(std::min<std::size_t>(1, rest.size()));
  const std::vector<std::size_t> sizes = fuzz_reads::take_sizes(rest, 1);

  const std::vector<std::string> split = fuzz_reads::cut(rest, sizes);
  const std::vector<std::string> whole =
      fuzz_reads::cut(rest, {fuzz_reads::kWholeRead});
  std::size_t end = 0;
  const Lines expected = reference(rest, terminal, end);

  const Reading by_whole = read_all(whole, terminal);
  const Reading by_split = read_all(split, terminal);
  require(by_whole.lines == expected,
          "whole reads give other lines than the rules");
  require(by_split.lines == by_whole.lines,
          "split reads give other lines than whole reads");
  require(by_whole.reads == reads_until(whole, end),
          "whole reads: a read too many or too few");
  require(by_split.reads == reads_until(split, end),
          "split reads: a read too many or too few");
  return 0;
}
