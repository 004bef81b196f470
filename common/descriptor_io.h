// Writing all of a piece and reading what is there, on a descriptor (POSIX)
// or a handle (Windows), retried as every one of these tools needs it: the
// frame for the standard streams, osklet-files for its files and output.
#pragma once

#include <cstddef>

#include "common/frame.h"

#ifdef _WIN32
#include <windows.h>

#include "common/wtf8.h"
#endif

namespace frame::io {

// Which standard streams were closed when the process started.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Opens the null device on each standard descriptor that is closed, so that
// no file opened later takes its number (and is read as standard input, or
// written to as output); tells which were. Call it first. Windows has no
// such numbers: there it only tells.
ClosedStreams reserve_standard_streams();

#ifdef _WIN32

// Writes all of it, in pieces a console takes; 0, or the error of the
// write that failed, whose bytes and the rest's are lost.
DWORD write_all(HANDLE handle, const char* data, std::size_t size);

// A console, which takes text in UTF-16 whatever its code page, rather
// than a file, a pipe or another device, which take bytes.
bool is_console(HANDLE handle);

// Writes WTF-8 text to a console as UTF-16, so that it shows every
// character; `decoder` keeps a character cut between two calls. 0, or the
// error of the write that failed.
DWORD write_console(HANDLE handle, const char* data, std::size_t size,
                    unicode::PieceDecoder& decoder);

#else

// Writes all of it, retrying partial and interrupted writes and waiting out
// a descriptor someone left in non-blocking mode; 0, or the error of the
// write that failed, whose bytes and the rest's are lost. Safe in a signal
// handler.
int write_all(int fd, const char* data, std::size_t size);

// One read of up to `capacity` bytes, retried when interrupted and waited
// for on a descriptor someone left in non-blocking mode.
ReadResult read_some(int fd, char* into, std::size_t capacity);

#endif

}  // namespace frame::io
