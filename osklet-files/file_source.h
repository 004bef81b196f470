// A file opened for the check, or standard input, as a source of bytes for
// the reader. One header; the platform half is file_source-posix.cc or
// file_source-win32.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "checker/input_stream.h"

namespace osklet_files {

class Directory;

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
  // A regular file that this opened, which read_at can read again from its
  // start.
  bool can_read_at() const { return regular_ && owned_; }
  // Reads up to `capacity` bytes from `offset` on, leaving where source()
  // reads next as it was.
  frame::ReadResult read_at(std::uint64_t offset, char* into,
                            std::size_t capacity);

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
  bool regular_ = false;
};

}  // namespace osklet_files
