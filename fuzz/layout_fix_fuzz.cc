// The layout fix on any text must keep its promises (see
// tests/support/fix_properties.h). The first byte picks the tab width.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/fix_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0)
    return 0;
  const int tab_width = 1 + data[0] % 16;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const std::string broken = fix_properties::broken_promise(text, tab_width);
  if (!broken.empty()) {
    std::fprintf(stderr, "layout fix: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
