#include <algorithm>
#include <string>

#include "common/descriptor_io.h"

namespace frame::io {

namespace {

// A console takes only so much in one WriteFile; pipes and files do not
// mind the smaller pieces.
constexpr DWORD kMostPerWrite = 16384;

bool closed(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

}  // namespace

ClosedStreams reserve_standard_streams() {
  ClosedStreams c;
  c.input = closed(STD_INPUT_HANDLE);
  c.output = closed(STD_OUTPUT_HANDLE);
  c.error = closed(STD_ERROR_HANDLE);
  return c;
}

DWORD write_all(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(size, kMostPerWrite));
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr))
      return GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
    if (written == 0)
      return ERROR_WRITE_FAULT;
    data += written;
    size -= written;
  }
  return 0;
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

DWORD write_console(HANDLE handle, const char* data, std::size_t size,
                    unicode::PieceDecoder& decoder) {
  // Pieces of a block at most, so that a long text is never held twice.
  while (size > 0) {
    const std::size_t take = std::min<std::size_t>(size, kMostPerWrite);
    std::wstring units;
    decoder.decode(std::string_view(data, take), units);
    data += take;
    size -= take;
    for (std::size_t at = 0; at < units.size();) {
      DWORD written = 0;
      const DWORD count = static_cast<DWORD>(units.size() - at);
      if (!WriteConsoleW(handle, units.data() + at, count, &written,
                         nullptr))
        return GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
      if (written == 0)
        return ERROR_WRITE_FAULT;
      at += written;
    }
  }
  return 0;
}

}  // namespace frame::io
