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

// The long form: one spelling of each folder, whatever the user wrote.
bool absolute_folder(const std::string& path, std::string& absolute) {
  std::wstring wide;
  if (paths::wide_long_form(path.empty() ? "." : path, wide) != 0)
    return false;
  absolute.clear();
  unicode::append_wtf8(std::wstring_view(wide), absolute);
  while (absolute.size() > root_length(absolute) && absolute.back() == '\\')
    absolute.pop_back();
  return true;
}

std::size_t root_length(const std::string& absolute) {
  // "\\?\C:\" or "\\?\UNC\server\share\".
  constexpr std::string_view kUnc = "\\\\?\\UNC\\";
  if (std::string_view(absolute).substr(0, kUnc.size()) == kUnc) {
    std::size_t at = absolute.find('\\', kUnc.size());
    if (at != std::string::npos)
      at = absolute.find('\\', at + 1);
    return at == std::string::npos ? absolute.size() : at + 1;
  }
  const std::size_t at = absolute.find('\\', 4);
  return at == std::string::npos ? absolute.size() : at + 1;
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
