#include <windows.h>

#include <string>

#include "common/long_path.h"
#include "common/wtf8.h"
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
  // The long form lists a folder at any depth, and gives every name as it
  // is, in UTF-16: each is kept in WTF-8, so that it opens again.
  std::wstring pattern;
  if (const unsigned long error = paths::wide_long_form(path_, pattern))
    return static_cast<int>(error);
  if (pattern.back() != L'\\')
    pattern += L'\\';
  pattern += L'*';
  if (pattern.size() > paths::kMostUnits)
    return static_cast<int>(paths::kPathTooLong);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
  }
  int error = 0;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..")
      continue;
    Entry entry;
    unicode::append_wtf8(name, entry.name);
    entry.kind = kind_of_attributes(data.dwFileAttributes);
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  const DWORD last = GetLastError();
  if (last != ERROR_NO_MORE_FILES)
    error = static_cast<int>(last);
  FindClose(find);
  return error;
}

int Directory::open_above(const Directory&, std::size_t, std::uint64_t) {
  return ERROR_NOT_SUPPORTED;
}

bool Directory::is_open() const { return open_; }

void Directory::close() {
  open_ = false;
  path_.clear();
  path_.shrink_to_fit();
}

}  // namespace osklet_files
