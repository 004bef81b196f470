// The whole check of a file or pipe, with the input cut into reads of
// sizes the fuzzer picks: byte 0 is k, the next k bytes the read sizes
// (b + 1 bytes, 255 a whole 4096), the rest standard input. What osklet
// writes must be what a plain byte-by-byte reading of the rules gives,
// however the reads fall, whichever window (checker/window_choice.h) the
// check runs on and wherever the room to make lines in ends: this reaches
// the stepping over quiet lines, the lines carried from one block to the
// next and the runs of double spaces made in place.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker_state.h"
#include "checker/driver.h"
#include "checker/input_stream.h"
#include "checker/line_buffer.h"
#include "checker/window_choice.h"
#include "fuzz/reads.h"
#include "tests/support/fake_frame.h"
#include "tests/support/reference_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::vector<std::size_t> sizes =
      fuzz_reads::take_sizes(rest, fuzz_reads::kWholeRead);
  const std::vector<std::string> blocks = fuzz_reads::cut(rest, sizes);

  const std::string expected = reference_check::file_diagnostics(rest);
  const checker::WindowKind in_use = checker::window_in_use();
  for (const checker::WindowKind window : checker::usable_windows()) {
    // Lines made apart and written, then made in place in rooms that end
    // anywhere among them, or at the end of a buffer like osklet's.
    for (const std::size_t room : {0, 97, 4096}) {
      checker::use_window(window);
      fake_frame::reset();
      fake_frame::set_room(room);
      fake_frame::set_input(blocks);
      checker::CheckerState state;
      checker::InputStream input(false);
      checker::LineBuffer line;
      if (!line.create())
        std::abort();
      const std::string_view arguments[] = {"osklet"};
      checker::run(state, arguments, input, line);
      if (fake_frame::output() != expected) {
        std::fprintf(stderr,
                     "driver: output differs from the rules (%s, room %zu)\n",
                     std::string(checker::window_name(window)).c_str(), room);
        std::abort();
      }
    }
  }
  checker::use_window(in_use);
  return 0;
}
