// The files to check, in the order their output comes out: each PATH in
// turn, a directory walked depth-first with the entries of each directory
// in byte order of their names. A walk takes subdirectories and regular
// files whose names end in ".e", skips every entry whose name begins with
// "." and follows no link; a PATH is taken whatever it is, a link followed.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "osklet-files/directory.h"
#include "osklet-files/name_list.h"

namespace osklet_files {

// One step of the run, in output order.
struct Item {
  enum class Kind { file, standard_input, failed };
  Kind kind = Kind::file;
  // The name shown in the output; for a file also the path to open.
  std::string name;
  bool walked = false;  // met in a walk, not named as a PATH
  // Why a failed item failed: the platform's error code, or 0 and a text.
  int error = 0;
  std::string_view reason;
};

inline constexpr std::string_view kListOnStandardInput =
    "standard input is the list of names";
inline constexpr std::string_view kNoMatch = "no file or folder matches it";

// A walk's name for an entry of the directory shown as `directory`: the
// two joined by the separator, unless `directory` ends in one or is empty
// (the current directory, whose names are shown bare).
std::string join(std::string_view directory, std::string_view name);

class Walk {
 public:
  // The PATHs of the command line; with none, the current directory.
  explicit Walk(std::span<const std::string_view> paths);
  // The PATHs of a --files0-from list named `list_name`. When it is read
  // from standard input, "-" in it cannot stand for standard input too.
  Walk(NameList& list, std::string_view list_name,
       bool list_is_standard_input);

  // The next item; false once all are given.
  bool next(Item& item);

 private:
  // A PATH, one with a wildcard to expand, one of its matches, a list's
  // name that failed, or none left.
  enum class Path { path, pattern, match, failed, end };
  Path next_path(std::string& path, Item& item);
  bool start_path(std::string path, Item& item);
  bool expand(const std::string& pattern, Item& item);
  bool enter(std::string path, Item& item);

  struct Level {
    std::string path;
    std::vector<Entry> entries;
    std::size_t next = 0;
  };
  std::vector<Level> levels_;

  std::span<const std::string_view> paths_;
  std::size_t next_argument_ = 0;
  // The PATHs a wildcard gave, still to start.
  std::vector<std::string> matches_;
  std::size_t next_match_ = 0;
  bool current_directory_ = false;  // still to walk, for no PATH
  NameList* list_ = nullptr;
  std::string_view list_name_;
  bool list_is_standard_input_ = false;
};

}  // namespace osklet_files
