#include "osklet-files/name_list.h"

#include <cstring>

#include "checker/text_units.h"
#include "common/wtf8.h"

namespace osklet_files {

namespace {

constexpr std::string_view kUtf8Mark = checker::kByteOrderMark;
constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";
constexpr std::string_view kMarks[] = {kUtf8Mark, kLittleEndianMark,
                                       kBigEndianMark};

// Whether more bytes could make `start` a byte-order mark.
bool may_become_mark(std::string_view start) {
  for (const std::string_view mark : kMarks)
    if (start.size() < mark.size() && mark.starts_with(start))
      return true;
  return false;
}

bool is_line_end(std::string_view name) {
  return name == "\n" || name == "\r\n";
}

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// Half a UTF-16 unit at the end of a list.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

NameList::Next NameList::next(std::string& name) {
  const Next next = read_name(name);
  // A UTF-16 list's names are Windows names, as the command line's are.
  const bool utf16 =
      encoding_ == Encoding::utf16_le || encoding_ == Encoding::utf16_be;
  if (next == Next::name && utf8_names_ && !utf16 && !unicode::is_utf8(name))
    return Next::not_utf8;
  return next;
}

NameList::Next NameList::read_name(std::string& name) {
  name.clear();
  bool begun = false;  // bytes of a name were read
  for (;;) {
    if (begin_ == end_) {
      if (ended_)
        return begun && !is_line_end(name) ? Next::name : Next::end;
      if (!fill())
        return Next::error;  // a name read in part is dropped
      continue;
    }
    const char* from = text_ + begin_;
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

// One read, or at the start as many as tell whether a mark is there; the
// text it brought in [begin_, end_), which may be empty. False when it
// failed; at the end of the source ended_.
bool NameList::fill() {
  std::size_t from = 0;
  std::size_t size = 0;
  if (encoding_ == Encoding::unknown) {
    size = read_start(from);
  } else {
    const frame::ReadResult read =
        source_.read(source_.context, block_, kBlockSize);
    ended_ = read.error != 0 || read.size == 0;
    error_ = read.error;
    size = read.error != 0 ? 0 : read.size;
  }
  if (error_ != 0)
    return false;
  if (encoding_ == Encoding::utf8) {
    text_ = block_;
    begin_ = from;
    end_ = size;
    return true;
  }
  decode_utf16(from, size);
  text_ = decoded_.data();
  begin_ = 0;
  end_ = decoded_.size();
  return true;
}

// Reads until the list's first bytes tell its encoding; the bytes read,
// the mark's size in `mark`.
std::size_t NameList::read_start(std::size_t& mark) {
  std::size_t size = 0;
  do {
    const frame::ReadResult read =
        source_.read(source_.context, block_ + size, kBlockSize - size);
    if (read.error != 0 || read.size == 0) {
      ended_ = true;
      error_ = read.error;
      break;
    }
    size += read.size;
  } while (may_become_mark({block_, size}));
  const std::string_view start(block_, size);
  encoding_ = Encoding::utf8;
  mark = 0;
  if (start.starts_with(kLittleEndianMark)) {
    encoding_ = Encoding::utf16_le;
    mark = kLittleEndianMark.size();
  } else if (start.starts_with(kBigEndianMark)) {
    encoding_ = Encoding::utf16_be;
    mark = kBigEndianMark.size();
  } else if (start.starts_with(kUtf8Mark)) {
    mark = kUtf8Mark.size();
  }
  return size;
}

// The block's bytes from `from` to `size` as UTF-8 in decoded_. A unit cut
// by the end of a read, and a high surrogate that may have its pair in
// the next, wait for it; at the end of the list they are what they are.
void NameList::decode_utf16(std::size_t from, std::size_t size) {
  const bool little = encoding_ == Encoding::utf16_le;
  const auto unit = [little](char first, char second) {
    const auto a = static_cast<unsigned char>(first);
    const auto b = static_cast<unsigned char>(second);
    return static_cast<char16_t>(little ? a | b << 8 : a << 8 | b);
  };
  std::size_t at = from;
  if (has_odd_byte_ && at < size) {
    units_ += unit(odd_byte_, block_[at++]);
    has_odd_byte_ = false;
  }
  for (; at + 1 < size; at += 2)
    units_ += unit(block_[at], block_[at + 1]);
  if (at < size) {
    odd_byte_ = block_[at];
    has_odd_byte_ = true;
  }
  std::size_t whole = units_.size();
  if (!ended_ && whole > 0 && is_high_surrogate(units_[whole - 1]))
    --whole;
  decoded_.clear();
  unicode::append_wtf8(std::u16string_view(units_).substr(0, whole),
                       decoded_);
  units_.erase(0, whole);
  if (ended_ && has_odd_byte_) {
    decoded_ += kReplacement;
    has_odd_byte_ = false;
  }
}

}  // namespace osklet_files
