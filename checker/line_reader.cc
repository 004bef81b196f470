#include "checker/line_reader.h"

#include <cstring>

namespace checker {

void read_line(InputStream& input, LineBuffer& line) {
  line.clear();
  // A CR that ended the bytes taken last: it goes if a LF comes next.
  bool held_cr = false;
  for (;;) {
    const std::string_view bytes = input.available();
    if (bytes.empty()) {
      if (!input.refill()) {
        if (held_cr && input.error() == 0)
          line.append("\r", 1);  // the last byte of the input stays
        return;
      }
      continue;
    }
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    const std::size_t run =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) -
                                      bytes.data())
           : bytes.size();
    if (held_cr && !(lf && run == 0) && !line.append("\r", 1))
      return;
    std::size_t kept = run;
    held_cr = kept > 0 && bytes[kept - 1] == '\r';
    if (held_cr)
      --kept;
    if (!line.append(bytes.data(), kept))
      return;
    if (lf) {
      input.take(run + 1);
      return;
    }
    input.take(run);
  }
}

}  // namespace checker
