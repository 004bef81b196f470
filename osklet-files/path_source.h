// The PATHs of a run, in their order and a few at a time: the command
// line's (with none, the current directory), or the names of a
// --files0-from list, read as the run goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "osklet-files/held_output.h"
#include "osklet-files/name_list.h"

namespace osklet_files {

inline constexpr std::string_view kListOnStandardInput =
    "standard input is the list of names";
inline constexpr std::string_view kNoMatch = "no file or folder matches it";
// Told after the error of a list's name that holds a line end and names
// nothing: such a list was most likely written one name a line.
inline constexpr std::string_view kNulEnded =
    "the names in a list must be ended by NUL bytes, as git ls-files -z "
    "writes them";

class PathSource {
 public:
  explicit PathSource(std::span<const std::string_view> paths);
  // The list named `list_name` ("-": standard input), which must outlive
  // it; read from standard input, "-" in it cannot stand for standard
  // input too.
  PathSource(NameList& list, std::string_view list_name);

  struct Path {
    enum class Kind { path, standard_input, failed };
    Kind kind = Kind::path;
    std::string name;
    Failure failure;  // Kind::failed
  };

  // Adds the next PATHs to `into`, up to `most`, and from a list only as
  // many as its last read brought; false once the last one is given. On
  // Windows a command line's PATH with a wildcard in its last name that
  // names no file gives its matches instead.
  bool next(std::vector<Path>& into, std::size_t most);
  // When next() runs out of memory: the command line's PATHs are read
  // again from the one it could not hold; a list's names cannot be, and
  // it ends with its failure for `error`, its last name lost.
  bool reads_again() const { return list_ == nullptr; }
  Failure list_failure(int error) const;

 private:
  void add(std::vector<Path>& into, std::string name);
  void add_argument(std::vector<Path>& into, const std::string& path);
  static void add_failed(std::vector<Path>& into, std::string name,
                         std::string_view reason, int error = 0);

  std::span<const std::string_view> paths_;
  std::size_t next_argument_ = 0;
  NameList* list_ = nullptr;
  bool list_is_standard_input_ = false;
  std::string_view list_name_;
  std::int64_t names_read_ = 0;
};

}  // namespace osklet_files
