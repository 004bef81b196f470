// A file opened for the check, or standard input, as a source of bytes for
// the reader. One header; the platform half is file_source-posix.cc or
// file_source-win32.cc.
#pragma once

#include <string>

#include "checker/input_stream.h"

namespace osklet_files {

class FileSource {
 public:
  FileSource() = default;
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // Opens `path` for reading: 0, or the platform's error code. A file met
  // in a walk (`walked`) is not opened through a link that has taken its
  // place since.
  int open(const std::string& path, bool walked);
  // Reads standard input, which is left open at the end.
  void use_standard_input();

  // A terminal or other character device: read by the terminal rules.
  bool is_character_device() const;

  checker::ByteSource source();

 private:
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool owned_ = false;
};

}  // namespace osklet_files
