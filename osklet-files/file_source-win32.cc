#include <windows.h>

#include <algorithm>
#include <string>

#include "common/long_path.h"
#include "osklet-files/directory.h"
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

// The long form opens a path of any length, and "aux.e" or "con.e" as the
// files they are.
HANDLE open_file(const std::wstring& wide, DWORD flags) {
  return CreateFileW(wide.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | flags,
                     nullptr);
}

}  // namespace

FileSource::~FileSource() { close(); }

void FileSource::close() {
  if (owned_)
    CloseHandle(handle_);
  owned_ = false;
  handle_ = nullptr;
}

int FileSource::open_path(const std::string& path, bool) {
  std::wstring wide;
  if (const unsigned long error =
          paths::wide_long_form(path.empty() ? "." : path, wide))
    return static_cast<int>(error);
  // A PATH named on its own is followed, link or not. One open serves a
  // file, a directory (listed by its path, so let go here) and a pipe or a
  // device named by its \\.\ form, which has no attributes to ask for.
  handle_ = open_file(wide, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle_ == INVALID_HANDLE_VALUE)
    return static_cast<int>(GetLastError());
  const DWORD type = GetFileType(handle_);
  BY_HANDLE_FILE_INFORMATION information;
  if (type == FILE_TYPE_DISK &&
      GetFileInformationByHandle(handle_, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle_);
    handle_ = nullptr;
    kind_ = Kind::directory;
    return 0;
  }
  owned_ = true;
  if (type == FILE_TYPE_CHAR)
    kind_ = Kind::character;
  else if (type == FILE_TYPE_PIPE)
    kind_ = Kind::stream;
  regular_ = type == FILE_TYPE_DISK;
  return 0;
}

// A pipe is opened at once: the open of a pipe's client takes an instance
// of it whatever its turn.
int FileSource::open_in_turn(const std::string&) { return 0; }

int FileSource::open_entry(const Directory&, const std::string&,
                           const std::string& path) {
  std::wstring wide;
  if (const unsigned long error = paths::wide_long_form(path, wide))
    return static_cast<int>(error);
  // A reparse point that has taken the file's place is opened as itself,
  // and then is not a file to read.
  handle_ = open_file(wide, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle_ == INVALID_HANDLE_VALUE)
    return static_cast<int>(GetLastError());
  owned_ = true;
  regular_ = true;
  return 0;
}

void FileSource::use_standard_input() {
  handle_ = GetStdHandle(STD_INPUT_HANDLE);
  owned_ = false;
  if (GetFileType(handle_) == FILE_TYPE_CHAR)
    kind_ = Kind::character;
}

int FileSource::closed_input_error() { return ERROR_INVALID_HANDLE; }

int FileSource::missing_error() { return ERROR_PATH_NOT_FOUND; }

bool FileSource::names_nothing(const std::string& path) {
  std::wstring wide;
  if (paths::wide_long_form(path, wide) != 0)
    return false;
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
    return false;
  // A line end cannot be part of a Windows name at all.
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME;
}

checker::ByteSource FileSource::source() { return {read_handle, &handle_}; }

frame::ReadResult FileSource::read_at(std::uint64_t offset, char* into,
                                      std::size_t capacity) {
  // A read at an offset moves a synchronous handle's position: it goes
  // back where it was.
  LARGE_INTEGER here{};
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(handle_, none, &here, FILE_CURRENT))
    return {0, static_cast<int>(GetLastError())};
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD want =
      static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  DWORD got = 0;
  frame::ReadResult r{0, 0};
  if (ReadFile(handle_, into, want, &got, &at))
    r.size = got;
  else if (GetLastError() != ERROR_HANDLE_EOF)
    r.error = static_cast<int>(GetLastError());
  SetFilePointerEx(handle_, here, nullptr, FILE_BEGIN);
  return r;
}

int FileSource::facts(FileFacts& facts) const {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle_) != FILE_TYPE_DISK) {
    facts.regular = false;
    return 0;
  }
  if (!GetFileInformationByHandle(handle_, &information))
    return static_cast<int>(GetLastError());
  const DWORD attributes = information.dwFileAttributes;
  facts.regular = (attributes & (FILE_ATTRIBUTE_DIRECTORY |
                                 FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  facts.device = information.dwVolumeSerialNumber;
  facts.inode = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                information.nFileIndexLow;
  facts.links = information.nNumberOfLinks;
  facts.mode = attributes;
  return 0;
}

}  // namespace osklet_files
