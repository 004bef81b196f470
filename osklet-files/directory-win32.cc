#include <windows.h>

#include <cstring>

#include "osklet-files/directory.h"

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

int kind_of(const std::string& path, EntryKind& kind) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return static_cast<int>(GetLastError());
  // A path named on its own is followed, link or not.
  kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::directory
                                                      : EntryKind::regular;
  return 0;
}

int list_directory(const std::string& path, std::vector<Entry>& entries) {
  std::string pattern = path;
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

}  // namespace osklet_files
