// A file opened for the check, or standard input, as a source of bytes for
// the reader. One header; the platform half is file_source-posix.cc or
// file_source-win32.cc.
#pragma once

#include <cstdint>
#include <string>

#include "checker/input_stream.h"

namespace osklet_files {

class Directory;

// What the fix must know of a file it may rewrite.
struct FileFacts {
  bool regular = false;
  // The file itself, whatever name it is reached by.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 1;
  std::uint32_t mode = 0;  // its permission bits, or Windows' attributes
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

class FileSource {
 public:
  FileSource() = default;
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // Opens a PATH as given, a link followed ("": the current directory): 0,
  // or the platform's error code. A directory is opened too, for a
  // Directory to take.
  int open_path(const std::string& path);
  // Opens the entry `name` of `directory`, a regular file when it was
  // listed, not through a link that has taken its place since; `path` is
  // its whole path (kOpensByPath).
  int open_entry(const Directory& directory, const std::string& name,
                 const std::string& path);
  // Reads standard input, which is left open at the end.
  void use_standard_input();

  bool is_directory() const { return kind_ == Kind::directory; }
  // A terminal or other character device: read by the terminal rules.
  bool is_character_device() const { return kind_ == Kind::character; }

  checker::ByteSource source();

  // What the file opened is: 0, or the platform's error code.
  int facts(FileFacts& facts) const;

  // Gives up what it opened, to a Directory.
#if defined(_WIN32)
  void release() { handle_ = nullptr; owned_ = false; }
#else
  int release();
#endif

  // The error a check of standard input reports when the process was
  // started with it closed.
  static int closed_input_error();

 private:
  enum class Kind { other, directory, character };
  Kind kind_ = Kind::other;
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool owned_ = false;
};

}  // namespace osklet_files
