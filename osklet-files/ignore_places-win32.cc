#include <windows.h>

#include <cstdlib>
#include <string_view>

#include "common/long_path.h"
#include "common/wtf8.h"
#include "osklet-files/ignore_places.h"

namespace osklet_files {

std::optional<std::string> environment_value(const char* name) {
  std::wstring wide;
  if (!unicode::append_utf16(std::string_view(name), wide))
    return std::nullopt;
  const wchar_t* value = ::_wgetenv(wide.c_str());
  if (value == nullptr)
    return std::nullopt;
  std::string out;
  unicode::append_wtf8(std::wstring_view(value), out);
  return out;
}

std::optional<std::string> home_folder() {
  if (auto home = environment_value("HOME"))
    return home;
  return environment_value("USERPROFILE");
}

// From the long form, the one spelling of each folder whatever the user
// wrote, back to the plain one ("C:\a", "\\server\share\a"): a name
// joined to it with "..", as a .git file's may be, is resolved when it is
// opened, which the long form would not do.
bool absolute_folder(const std::string& path, std::string& absolute) {
  std::wstring wide;
  if (paths::wide_long_form(path.empty() ? "." : path, wide) != 0)
    return false;
  std::string form;
  unicode::append_wtf8(std::wstring_view(wide), form);
  constexpr std::string_view kUnc = "\\\\?\\UNC\\";
  constexpr std::string_view kLong = "\\\\?\\";
  const std::string_view f = form;
  if (f.substr(0, kUnc.size()) == kUnc)
    absolute = std::string("\\\\").append(form, kUnc.size());
  else if (f.substr(0, kLong.size()) == kLong)
    absolute = form.substr(kLong.size());
  else
    absolute = form;
  while (absolute.size() > root_length(absolute) && absolute.back() == '\\')
    absolute.pop_back();
  return true;
}

std::size_t root_length(const std::string& absolute) {
  // "C:\" or "\\server\share\".
  if (absolute.size() >= 2 && absolute[0] == '\\' && absolute[1] == '\\') {
    std::size_t at = absolute.find('\\', 2);
    if (at != std::string::npos)
      at = absolute.find('\\', at + 1);
    return at == std::string::npos ? absolute.size() : at + 1;
  }
  return absolute.size() >= 3 ? 3 : absolute.size();
}

PlaceKind place_kind(const std::string& path, bool follow) {
  std::wstring wide;
  if (paths::wide_long_form(path, wide) != 0)
    return PlaceKind::none;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return PlaceKind::none;
  if (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return PlaceKind::other;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return PlaceKind::folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? PlaceKind::other
                                                   : PlaceKind::file;
}

}  // namespace osklet_files
