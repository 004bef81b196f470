#include <windows.h>

#include "common/long_path.h"
#include "common/wtf8.h"
#include "osklet-files/wildcard.h"

namespace osklet_files {

bool names_a_file(const std::string& path) {
  std::wstring wide;
  return paths::wide_long_form(path, wide) == 0 &&
         GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int matching_names(const std::string& path, std::vector<std::string>& names) {
  // The long form, so that a pattern in a deep folder is found too; the
  // system matches the last name as cmd's own commands do.
  std::wstring pattern;
  if (const unsigned long error = paths::wide_long_form(path, pattern))
    return static_cast<int>(error);
  WIN32_FIND_DATAW data;
  const HANDLE find =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                       FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
  }
  do {
    std::string name;
    unicode::append_wtf8(std::wstring_view(data.cFileName), name);
    names.push_back(std::move(name));
  } while (FindNextFileW(find, &data));
  const DWORD last = GetLastError();
  FindClose(find);
  return last == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(last);
}

}  // namespace osklet_files
