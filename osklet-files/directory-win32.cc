#include <windows.h>

#include <cstring>

#include "osklet-files/directory.h"
#include "osklet-files/file_source.h"

namespace osklet_files {

namespace {

// Reparse points are links and junctions: a walk does not follow them.
EntryKind kind_of_attributes(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return EntryKind::other;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return EntryKind::directory;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? EntryKind::other
                                                   : EntryKind::regular;
}

}  // namespace

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    path_ = std::move(other.path_);
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

// A directory is opened by its path: "opening" one keeps the path, and the
// listing finds what is wrong with it.
void Directory::take(FileSource& file, const std::string& path) {
  file.release();
  path_ = path;
  open_ = true;
}

int Directory::open(const std::string& path) {
  path_ = path;
  open_ = true;
  return 0;
}

int Directory::open(const Directory&, const std::string&,
                    const std::string& path) {
  path_ = path;
  open_ = true;
  return 0;
}

int Directory::list(std::vector<Entry>& entries) const {
  std::string pattern = path_;
  if (!pattern.empty() && !is_separator(pattern.back()))
    pattern += kSeparator;
  pattern += '*';
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
  }
  int error = 0;
  do {
    const char* name = data.cFileName;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
      continue;
    entries.push_back({name, kind_of_attributes(data.dwFileAttributes)});
  } while (FindNextFileA(find, &data));
  const DWORD last = GetLastError();
  if (last != ERROR_NO_MORE_FILES)
    error = static_cast<int>(last);
  FindClose(find);
  return error;
}

bool Directory::is_open() const { return open_; }

void Directory::close() {
  open_ = false;
  path_.clear();
  path_.shrink_to_fit();
}

// Nothing is held open for a directory: only its path's memory.
std::size_t directories_kept_open(int) { return 1024; }

}  // namespace osklet_files
