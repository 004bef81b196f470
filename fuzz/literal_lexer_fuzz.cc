// The lexer of literals and comments on any text: read line by line, and
// by a TextLexer asked about some of the lines only, it must find what the
// plain reference finds, byte for byte, in well-formed lexes. The first
// byte picks which lines the TextLexer is asked about.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/lexis_classes.h"
#include "tests/support/reference_lexer.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "literal lexer: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0)
    return 0;
  const int step = 1 + data[0] % 5;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const std::string expected = reference_lexer::classes(text);
  require(lexis_classes::classes(text, 0) == expected,
          "line by line, not what the reference finds");
  std::string asked = lexis_classes::classes(text, step);
  require(asked.size() == expected.size() && asked[0] != '!',
          "a TextLexer's lexis not well formed");
  for (std::size_t i = 0; i < asked.size(); ++i)
    if (asked[i] != '?')
      require(asked[i] == expected[i],
              "a TextLexer, not what the reference finds");
  return 0;
}
