// What the walk asks of the file system: open directories and their
// entries. One header; the platform half is directory-posix.cc or
// directory-win32.cc.
//
// On POSIX a directory is a descriptor and each entry is opened by its name
// alone, relative to it: one lookup a name, at any depth. On Windows a
// directory is its path, by which its entries are opened; there, every
// call that opens or lists also gets the whole path (in UTF-8, opened in
// the long form: common/long_path.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/long_path.h"

namespace osklet_files {

// The separator the walk puts between the names of a path; Windows also
// takes '/' as one.
#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
inline constexpr bool kOpensByPath = true;
inline bool is_separator(char c) { return c == '\\' || c == '/'; }
// "D:" is that drive's current folder, whose names are "D:name".
inline bool is_bare_drive(std::string_view path) {
  return paths::is_bare_drive(path);
}
#else
inline constexpr char kSeparator = '/';
inline constexpr bool kOpensByPath = false;
inline bool is_separator(char c) { return c == '/'; }
inline bool is_bare_drive(std::string_view) { return false; }
#endif

enum class EntryKind { directory, regular, other };

struct Entry {
  std::string name;
  EntryKind kind;  // a link, whatever it points at, is `other`
  std::uint64_t ino = 0;  // its serial number, where the listing gives one
};

class FileSource;

class Directory {
 public:
  Directory() = default;
  ~Directory() { close(); }
  Directory(Directory&& other) noexcept { *this = std::move(other); }
  Directory& operator=(Directory&& other) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // Takes over a PATH that `file` opened and found to be a directory.
  void take(FileSource& file, const std::string& path);
  // The directory a PATH names, a link followed ("": the current one): 0,
  // or the platform's error code.
  int open(const std::string& path);
  // The entry `name` of `parent`, not through a link; `path` is its whole
  // path (kOpensByPath). 0, or the platform's error code.
  int open(const Directory& parent, const std::string& name,
           const std::string& path);

  // The entries, in no particular order, without "." and "..": 0, or the
  // platform's error code with the entries read before the failure.
  int list(std::vector<Entry>& entries) const;
  // The directory `levels` above `child`, if its serial number is `ino`
  // (and it is on the same device): up from below, where opening it by its
  // names from the top would take a step for each level of it. Else an
  // error. Where a directory is opened by its path (kOpensByPath), always
  // an error.
  int open_above(const Directory& child, std::size_t levels, std::uint64_t ino);

  bool is_open() const;
  void close();

#if defined(_WIN32)
  const std::string& path() const { return path_; }
#else
  int descriptor() const { return fd_; }
#endif

 private:
#if defined(_WIN32)
  std::string path_;
  bool open_ = false;
#else
  int fd_ = -1;
#endif
};

}  // namespace osklet_files
