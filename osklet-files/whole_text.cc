#include "osklet-files/whole_text.h"

#include <algorithm>
#include <new>

namespace osklet_files {

namespace {

constexpr std::size_t kFirstRead = 64 * 1024;

}  // namespace

int read_whole(checker::ByteSource source, std::string& text) {
  text.clear();
  try {
    std::size_t size = 0;
    for (;;) {
      if (text.size() - size < kFirstRead / 2)
        text.resize(std::max(kFirstRead, text.size() * 2));
      const frame::ReadResult r =
          source.read(source.context, text.data() + size, text.size() - size);
      if (r.error != 0) {
        text.clear();
        return r.error;
      }
      if (r.size == 0)
        break;
      size += r.size;
    }
    text.resize(size);
  } catch (const std::bad_alloc&) {
    text.clear();
    return kNoMemory;
  }
  return 0;
}

checker::SwitchedLines switches_of(std::string_view text) {
  return checker::find_switches(text.substr(0, text.find('\x1A')));
}

bool begins_as_utf16(std::string_view text) {
  const std::string_view head = text.substr(0, 2);
  return head == "\xFF\xFE" || head == "\xFE\xFF";
}

}  // namespace osklet_files
