/*
 * Gathers a source's bytes in a reusable buffer until a read gives none, and answers questions
 * about the resulting text.
 */
#include "osklet-files/whole_text.h"

#include <algorithm>
#include <new>

#include "checker/text_line.h"

namespace osklet_files {

namespace {

constexpr std::size_t kFirstRead = 64 * 1024;

}  // namespace

int read_whole(checker::ByteSource source, std::string& buffer,
               std::string_view& text) {
  text = {};
  std::size_t size = 0;
  try {
    for (;;) {
      // Keeps at least 32 KiB free for each read: an empty buffer becomes 64 KiB, and 128 KiB once
      // over 32 KiB is filled.
      if (buffer.size() - size < kFirstRead / 2)
        buffer.resize(std::max(kFirstRead, buffer.size() * 2));
      const frame::ReadResult r = source.read(
          source.context, buffer.data() + size, buffer.size() - size);
      if (r.error != 0)
        return r.error;
      if (r.size == 0)
        break;
      size += r.size;
    }
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  // Made only after the last resize, which may move the bytes; the buffer's tail past `size` is
  // not text.
  text = std::string_view(buffer.data(), size);
  return 0;
}

checker::SwitchedLines switches_of(std::string_view text) {
  return checker::find_switches(checker::checked_part(text));
}

bool begins_as_utf16(std::string_view text) {
  const std::string_view head = text.substr(0, 2);
  return head == "\xFF\xFE" || head == "\xFE\xFF";
}

}  // namespace osklet_files
