#include <windows.h>

#include <string>

#include "common/long_path.h"
#include "osklet-files/file_replace.h"

namespace osklet_files {

// The file's whole path in the long form, at the end of its links, and
// that of the file that readies its new text.
struct Replacement::Place {
  std::wstring path;
  std::wstring temporary;
};

namespace {

// What tells that the file changed while it was being fixed.
constexpr int kChanged = -1;

ReplaceFailure failure(unsigned long error) {
  if (error == static_cast<unsigned long>(kChanged))
    return {0, kChangedMeanwhile};
  return {static_cast<int>(error), {}};
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE)
      CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes it, with the error of a close that failed.
  unsigned long close() {
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? 0 : GetLastError();
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The path a PATH names once its links are followed.
unsigned long final_path(const std::wstring& path, std::wstring& final) {
  const Handle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
  if (!file.valid())
    return GetLastError();
  std::wstring buffer(paths::kMostUnits + 1, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(
      file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0 || n >= buffer.size())
    return n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
  buffer.resize(n);
  final = std::move(buffer);
  return 0;
}

unsigned long write_all(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    const DWORD want = static_cast<DWORD>(
        text.size() < (1u << 30) ? text.size() : (1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(file, text.data(), want, &wrote, nullptr))
      return GetLastError();
    text.remove_prefix(wrote);
  }
  return 0;
}

// The file's number on its volume, as FileFacts::inode holds it.
std::uint64_t file_index(const BY_HANDLE_FILE_INFORMATION& information) {
  return (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
         information.nFileIndexLow;
}

// Whether the file at `path` is the one `facts` tell of.
unsigned long same_file(const std::wstring& path, const FileFacts& facts) {
  const Handle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS |
                                    FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr));
  if (!file.valid())
    return GetLastError();
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information))
    return GetLastError();
  if (information.dwVolumeSerialNumber != facts.device ||
      file_index(information) != facts.inode)
    return static_cast<unsigned long>(kChanged);
  return 0;
}

}  // namespace

Replacement::Replacement() = default;

Replacement::~Replacement() {
  if (place_ != nullptr && !temporary_.empty())
    DeleteFileW(place_->temporary.c_str());
}

ReplaceFailure Replacement::prepare(const FileTarget& target,
                                    const FileFacts& facts,
                                    std::string_view text) {
  place_ = std::make_unique<Place>();
  facts_ = facts;
  text_ = text;
  inode_ = facts.inode;
  std::wstring wide;
  if (const unsigned long error = paths::wide_long_form(target.path, wide))
    return failure(error);
  // A PATH may be a link, whose target is written; an entry of a walk is
  // the file itself.
  if (target.directory == nullptr) {
    if (const unsigned long error = final_path(wide, place_->path))
      return failure(error);
  } else {
    place_->path = std::move(wide);
  }
  if (const unsigned long error = same_file(place_->path, facts))
    return failure(error);
  // The read-only attribute is the one that keeps a file from being
  // written.
  if ((facts.mode & FILE_ATTRIBUTE_READONLY) != 0)
    return failure(ERROR_ACCESS_DENIED);
  if (facts.links > 1)
    return {};
  const std::size_t slash = place_->path.rfind(L'\\');
  const std::wstring folder = place_->path.substr(0, slash + 1);
  HANDLE created = INVALID_HANDLE_VALUE;
  std::wstring& temporary = place_->temporary;
  for (int attempt = 0;; ++attempt) {
    temporary_ = temporary_name(GetCurrentProcessId());
    temporary = folder;
    temporary.append(temporary_.begin(), temporary_.end());
    created = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE)
      break;
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ||
        attempt == 100) {
      temporary_.clear();
      return failure(error);
    }
  }
  Handle file(created);
  unsigned long error = write_all(file.get(), text);
  BY_HANDLE_FILE_INFORMATION information;
  if (error == 0 && !GetFileInformationByHandle(file.get(), &information))
    error = GetLastError();
  if (error == 0)
    inode_ = file_index(information);
  const unsigned long closed = file.close();
  if (error == 0)
    error = closed;
  // The old file's attributes (hidden, archive, ...) go with its text.
  if (error == 0 &&
      !SetFileAttributesW(temporary.c_str(),
                          facts.mode & (FILE_ATTRIBUTE_ARCHIVE |
                                        FILE_ATTRIBUTE_HIDDEN |
                                        FILE_ATTRIBUTE_SYSTEM |
                                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)))
    error = GetLastError();
  return failure(error);
}

ReplaceFailure Replacement::commit() {
  if (!temporary_.empty()) {
    // One rename, which either takes the old name or leaves it be: a file
    // another program holds open without letting it go fails it, whole.
    if (!MoveFileExW(place_->temporary.c_str(), place_->path.c_str(),
                     MOVEFILE_REPLACE_EXISTING))
      return failure(GetLastError());
    temporary_.clear();
    return {};
  }
  Handle file(CreateFileW(place_->path.c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE |
                              FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid())
    return failure(GetLastError());
  unsigned long error = write_all(file.get(), text_);
  if (error == 0 && !SetEndOfFile(file.get()))
    error = GetLastError();
  const unsigned long closed = file.close();
  return failure(error != 0 ? error : closed);
}

}  // namespace osklet_files
