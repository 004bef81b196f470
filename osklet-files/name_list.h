// The list of --files0-from: names each ended by a NUL byte, as
// `git ls-files -z` writes them, read in blocks from any source.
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

  enum class Next { name, not_utf8, end, error };

  // The next name, without its NUL: Next::name, or Next::not_utf8 for a
  // name that is not UTF-8 where names must be. A last name without a NUL
  // counts as well; an empty name (two NULs in a row) is a name too. At the
  // end Next::end; when a read fails Next::error, with error() its code,
  // and the end after it.
  Next next(std::string& name);

  int error() const { return error_; }
  // Bytes of the last read are left: the next name begins without a wait.
  bool holds_more() const { return begin_ < end_; }

 private:
  Next read_name(std::string& name);

  const checker::ByteSource source_;
  const bool utf8_names_;
  bool ended_ = false;
  int error_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  char block_[kBlockSize];
};

}  // namespace osklet_files
