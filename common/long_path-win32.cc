#include <windows.h>

#include <vector>

#include "common/long_path.h"
#include "common/wtf8.h"

namespace paths {

namespace {

// What a call that fills a buffer of UTF-16 units gives, in WTF-8; empty
// when it fails.
template <class Call>
std::string filled(Call call) {
  std::vector<wchar_t> units(MAX_PATH);
  for (;;) {
    const DWORD n = call(static_cast<DWORD>(units.size()), units.data());
    if (n == 0)
      return {};
    if (n < units.size()) {
      std::string out;
      unicode::append_wtf8(std::wstring_view(units.data(), n), out);
      return out;
    }
    units.resize(n);  // the size it needs, its terminator included
  }
}

std::string current_folder() {
  return filled([](DWORD size, wchar_t* into) {
    return GetCurrentDirectoryW(size, into);
  });
}

// The system keeps each drive's current folder; "D:" alone resolves to it.
std::string folder_of_drive(char letter) {
  const wchar_t drive[] = {static_cast<wchar_t>(letter), L':', L'\0'};
  std::string folder = filled([&](DWORD size, wchar_t* into) {
    return GetFullPathNameW(drive, size, into, nullptr);
  });
  return folder.empty() ? std::string{letter, ':', '\\'} : folder;
}

}  // namespace

unsigned long wide_long_form(std::string_view path, std::wstring& wide) {
  const std::string current = current_folder();
  std::string form;
  if (!long_form(path, {current, folder_of_drive}, form))
    return kPathTooLong;
  wide.clear();
  if (!unicode::append_utf16(form, wide))
    return ERROR_INVALID_NAME;
  return 0;
}

}  // namespace paths
