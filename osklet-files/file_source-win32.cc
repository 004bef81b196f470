#include <windows.h>

#include <algorithm>
#include <string>

#include "common/long_path.h"

#include "osklet-files/file_source.h"

namespace osklet_files {

namespace {

frame::ReadResult read_handle(void* context, char* into,
                              std::size_t capacity) {
  const HANDLE handle = *static_cast<const HANDLE*>(context);
  const DWORD want =
      static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  DWORD got = 0;
  if (ReadFile(handle, into, want, &got, nullptr))
    return {got, 0};
  const DWORD error = GetLastError();
  // The writer of a pipe closed its end, or a console read was cut short
  // by Ctrl-C, which ends the process anyway: the end of the input.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ||
      error == ERROR_OPERATION_ABORTED)
    return {0, 0};
  return {0, static_cast<int>(error != 0 ? error : ERROR_READ_FAULT)};
}

}  // namespace

FileSource::~FileSource() {
  if (owned_)
    CloseHandle(handle_);
}

int FileSource::open(const std::string& path, bool walked) {
  // The long form opens a path of any length, and "aux.e" or "con.e" as
  // the files they are.
  std::wstring wide;
  if (const unsigned long error = paths::wide_long_form(path, wide))
    return static_cast<int>(error);
  // A reparse point met in a walk is opened as itself, and then is not a
  // file to read.
  const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN |
                      (walked ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  handle_ = CreateFileW(wide.c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE)
    return static_cast<int>(GetLastError());
  owned_ = true;
  return 0;
}

void FileSource::use_standard_input() {
  handle_ = GetStdHandle(STD_INPUT_HANDLE);
  owned_ = false;
}

bool FileSource::is_character_device() const {
  return GetFileType(handle_) == FILE_TYPE_CHAR;
}

checker::ByteSource FileSource::source() { return {read_handle, &handle_}; }

}  // namespace osklet_files
