// A file opened for the check, or standard input, as a source of bytes for
// the reader. One header; the platform half is file_source-posix.cc or
// file_source-win32.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
  // Directory to take. With `fifo_in_turn`, a FIFO is only looked at:
  // open_in_turn() opens it when its turn comes, so that a FIFO named
  // twice gives its second name what its next writer writes, as one
  // worker would.
  int open_path(const std::string& path, bool fifo_in_turn = false);
  int open_in_turn(const std::string& path);
  // Opens the entry `name` of `directory`, a regular file when it was
  // listed, not through a link that has taken its place since; `path` is
  // its whole path (kOpensByPath). kNoLongerRegular when something else
  // has taken its place: a FIFO swapped in is never waited on.
  int open_entry(const Directory& directory, const std::string& name,
                 const std::string& path);
  static constexpr int kNoLongerRegular = -1;
  static constexpr std::string_view kNoLongerRegularText =
      "no longer a regular file";
  // Reads standard input, which is left open at the end.
  void use_standard_input();

  bool is_directory() const { return kind_ == Kind::directory; }
  // Its serial number, where the platform gives one, else 0.
  std::uint64_t ino() const { return ino_; }
  // A terminal or other character device: read by the terminal rules.
  bool is_character_device() const { return kind_ == Kind::character; }
  // A FIFO, a pipe or a device, which two names may share: read only in
  // its turn, when everything before it is written.
  bool is_stream() const {
    return kind_ == Kind::character || kind_ == Kind::stream;
  }

  checker::ByteSource source();
  // A regular file that this opened, which read_at can read again from its
  // start.
  bool can_read_at() const { return regular_ && owned_; }
  // Reads up to `capacity` bytes from `offset` on, leaving where source()
  // reads next as it was.
  frame::ReadResult read_at(std::uint64_t offset, char* into,
                            std::size_t capacity);

  // What the file opened is: 0, or the platform's error code.
  int facts(FileFacts& facts) const;
  // Closes what it opened, once read: Windows (Wine, at least) will not
  // rename a file over one that is open.
  void close();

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
  enum class Kind { other, directory, character, stream };
  Kind kind_ = Kind::other;
  std::uint64_t ino_ = 0;
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool owned_ = false;
  bool regular_ = false;
};

}  // namespace osklet_files
