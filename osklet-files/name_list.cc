/*
 * Cuts a byte stream into NUL-ended names. read_name() scans the current block, refills it from
 * the source once it is used up, and leaves the rest of it for the next call. next() checks only
 * the finished name for UTF-8, so a character split between two reads is not refused.
 */
#include "osklet-files/name_list.h"

#include <cstring>

#include "common/wtf8.h"

namespace osklet_files {

NameList::Next NameList::next(std::string& name) {
  const Next next = read_name(name);
  if (next == Next::name && utf8_names_ && !unicode::is_utf8(name))
    return Next::not_utf8;
  return next;
}

NameList::Next NameList::read_name(std::string& name) {
  name.clear();
  bool begun = false;  // bytes of a name were read
  for (;;) {
    if (begin_ == end_) {
      if (ended_)
        return begun ? Next::name : Next::end;
      const frame::ReadResult read =
          source_.read(source_.context, block_, kBlockSize);
      if (read.error != 0 || read.size == 0) {
        // Set before the error returns, so the call after it gives Next::end without another read.
        ended_ = true;
        error_ = read.error;
        if (read.error != 0)
          return Next::error;  // a name read in part is dropped
        continue;
      }
      begin_ = 0;
      end_ = read.size;
    }
    const char* from = block_ + begin_;
    const std::size_t size = end_ - begin_;
    const void* nul = std::memchr(from, '\0', size);
    const std::size_t run =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - from)
            : size;
    name.append(from, run);
    begun = true;
    if (nul) {
      begin_ += run + 1;
      return Next::name;
    }
    begin_ = end_;
  }
}

}  // namespace osklet_files
