// The form in which Windows opens a path of any length, and takes every
// name as it is: "\\?\" and the absolute path ("\\?\UNC\" and the rest for
// a share). Through it "aux.e" and "con.e" are files like any other, not
// devices, and a path may be longer than the 259 units of the plain form.
// The system does not resolve "." and ".." in that form, nor the current
// folder: long_form() does, as Windows does for a plain path, by name.
//
// Paths are UTF-8 (WTF-8 for names from Windows). A pure function: the
// current folders come from the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace paths {

// The most UTF-16 units a path of that form may take.
inline constexpr std::size_t kMostUnits = 32767;

// Where a path that is not absolute starts.
struct CurrentFolders {
  // The current folder: "C:\src" or "\\server\share\src" (or already in
  // the long form).
  std::string_view current;
  // The current folder of drive `letter` (upper case) when it is not the
  // current folder's drive, as Windows keeps one for each drive; its root
  // when it has none.
  std::function<std::string(char letter)> of_drive;
};

// `path`, as the user wrote it, with '\' or '/' between its names, in the
// long form:
//   C:\a\b, C:/a/b         \\?\C:\a\b
//   \\server\share\a       \\?\UNC\server\share\a
//   \a (the current drive) \\?\C:\a, or \\?\UNC\server\share\a
//   D:a (a drive's current folder, as "dir D:a" takes it), a, .\a, ..\a
//                          from the current folder of that drive
//   \\?\..., \\.\...       as it is: the user chose the form
// "." and ".." are resolved by name, never above the root; empty names
// are dropped; every other name is kept exactly, trailing dots and spaces
// and reserved names included. False when the form would take more than
// kMostUnits UTF-16 units.
bool long_form(std::string_view path, const CurrentFolders& folders,
               std::string& form);

// "D:": a drive's current folder, whose names a walk shows as "D:name",
// since "D:\name" is another file.
bool is_bare_drive(std::string_view path);

#if defined(_WIN32)
// The error code of a path whose long form would be too long: one of the
// codes Windows leaves to programs (bit 29 set), which frame::error_text
// tells as kPathTooLongText.
inline constexpr unsigned long kPathTooLong = 0x20000000 | 206;
inline constexpr std::string_view kPathTooLongText =
    "The path is longer than the 32767 UTF-16 units Windows allows";

// The long form of `path` from the process's current folders, in UTF-16
// for the system's calls (long_path-win32.cc): 0, or kPathTooLong past
// kMostUnits, or ERROR_INVALID_NAME for bytes that are not WTF-8.
unsigned long wide_long_form(std::string_view path, std::wstring& wide);
#endif

}  // namespace paths
