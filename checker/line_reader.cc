#include "checker/line_reader.h"

#include <cstring>

namespace checker {

void read_line(InputStream& input, LineBuffer& line) {
  line.clear();
  for (;;) {
    const std::string_view bytes = input.available();
    if (bytes.empty()) {
      if (!input.refill())
        return;
      continue;
    }
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    const std::size_t run =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) -
                                      bytes.data())
           : bytes.size();
    if (!line.append(bytes.data(), run))
      return;
    if (lf) {
      input.take(run + 1);
      return;
    }
    input.take(run);
  }
}

}  // namespace checker
