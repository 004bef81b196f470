// The list of --files0-from: names each ended by a NUL byte, as
// `git ls-files -z` writes them, read in blocks from any source.
#pragma once

#include <cstddef>
#include <string>

#include "checker/input_stream.h"

namespace osklet_files {

class NameList {
 public:
  static constexpr std::size_t kBlockSize = 4096;

  explicit NameList(checker::ByteSource source) : source_(source) {}

  enum class Next { name, end, error };

  // The next name, without its NUL: Next::name. A last name without a NUL
  // counts as well; an empty name (two NULs in a row) is a name too. At the
  // end Next::end; when a read fails Next::error, with error() its code,
  // and the end after it.
  Next next(std::string& name);

  int error() const { return error_; }
  // Bytes of the last read are left: the next name begins without a wait.
  bool holds_more() const { return begin_ < end_; }

 private:
  const checker::ByteSource source_;
  bool ended_ = false;
  int error_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  char block_[kBlockSize];
};

}  // namespace osklet_files
