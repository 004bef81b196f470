// A file opened for the check, or standard input, as a source of bytes for
// the reader. One header; the platform half is file_source-posix.cc or
// file_source-win32.cc.
#pragma once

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

  // Gives up what it opened, to a Directory.
#if defined(_WIN32)
  void release() { handle_ = nullptr; owned_ = false; }
#else
  int release();
#endif

  // The error a check of standard input reports when the process was
  // started with it closed.
  static int closed_input_error();
  // The platform's error for a name that names no file: an empty PATH (as
  // from a variable left unset in a script), a list's name told before it
  // is opened.
  static int missing_error();
  // Whether `path` names no file or folder at all, a link followed.
  static bool names_nothing(const std::string& path);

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
