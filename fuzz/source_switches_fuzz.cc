// The switches of any text are those that its lines have when each line's
// comment is where the plain reference lexer finds it: the search for the
// word and the lexer's skipping of lines change nothing.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checker/literal_lexer.h"
#include "checker/source_switches.h"
#include "tests/support/reference_lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const checker::SwitchedLines found = checker::find_switches(text);
  const std::string classes = reference_lexer::classes(text);
  checker::SwitchedLines expected;
  std::int64_t number = 1;
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = begin;
    while (end < text.size() && classes[end] != 'E')
      ++end;
    checker::LineLexis lexis;
    for (std::size_t at = begin; at < end; ++at)
      if (classes[at] == 'C') {
        lexis.comment = at - begin;
        break;
      }
    expected.add(number, checker::line_switch(
                             text.substr(begin, end - begin), lexis));
    // Past the line end: a LF, or a CR and its LF.
    while (end < text.size() && classes[end] == 'E' && text[end] != '\n')
      ++end;
    begin = end + 1;
    ++number;
  }
  for (std::int64_t n = 1; n <= number; ++n)
    if (found.off(n) != expected.off(n)) {
      std::fprintf(stderr, "source switches: line %lld\n",
                   static_cast<long long>(n));
      std::abort();
    }
  return 0;
}
