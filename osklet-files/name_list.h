// The list of --files0-from: names each ended by a NUL byte, as
// `git ls-files -z` writes them, read in blocks from any source.
//
// A list may begin with a byte-order mark, as Windows programs write one:
// after FF FE or FE FF the list is UTF-16, little- or big-endian (what
// PowerShell 5 saves with `>`), its names ended by a unit 0 and turned
// into UTF-8 as Windows names are (an unpaired surrogate as its three
// bytes, common/wtf8.h); after EF BB BF it is UTF-8, the mark dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "checker/input_stream.h"

namespace osklet_files {

// On Windows a list's names are UTF-8, as git writes them there too, and
// a name that is not cannot be a file's; elsewhere names are bytes.
#if defined(_WIN32)
inline constexpr bool kListNamesAreUtf8 = true;
#else
inline constexpr bool kListNamesAreUtf8 = false;
#endif

// What a name that is not UTF-8 is told, shown with its bytes escaped.
inline constexpr std::string_view kNotUtf8 =
    "not UTF-8, as every name in the list must be";

class NameList {
 public:
  static constexpr std::size_t kBlockSize = 4096;

  explicit NameList(checker::ByteSource source,
                    bool utf8_names = kListNamesAreUtf8)
      : source_(source), utf8_names_(utf8_names) {}
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;

  enum class Next { name, not_utf8, end, error };

  // The next name, without its NUL: Next::name, or Next::not_utf8 for a
  // name that is not UTF-8 where names must be. A last name without a NUL
  // counts as well, unless it is a line end alone (LF or CR LF), which a
  // shell that saves the list may add after the last NUL; an empty name
  // (two NULs in a row) is a name too. At the end Next::end; when a read
  // fails Next::error, with error() its code, and the end after it.
  Next next(std::string& name);

  int error() const { return error_; }
  // Bytes of the last read are left: the next name begins without a wait.
  bool holds_more() const { return begin_ < end_; }

 private:
  enum class Encoding { unknown, utf8, utf16_le, utf16_be };

  Next read_name(std::string& name);
  bool fill();
  std::size_t read_start(std::size_t& mark);
  void decode_utf16(std::size_t from, std::size_t size);

  const checker::ByteSource source_;
  const bool utf8_names_;
  Encoding encoding_ = Encoding::unknown;
  bool ended_ = false;
  int error_ = 0;
  // The text that names are taken from, [begin_, end_): the block itself,
  // or a UTF-16 block's names in UTF-8.
  const char* text_ = nullptr;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::string decoded_;
  std::u16string units_;
  // A UTF-16 unit's first byte, when a read ended after it.
  char odd_byte_ = 0;
  bool has_odd_byte_ = false;
  char block_[kBlockSize];
};

}  // namespace osklet_files
