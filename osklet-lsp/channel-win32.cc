#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include "common/descriptor_io.h"
#include "common/output_buffer.h"
#include "osklet-lsp/channel.h"

namespace osklet_lsp::channel {

namespace {

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
HANDLE error = INVALID_HANDLE_VALUE;

void write_error(const char* data, std::size_t size) {
  frame::io::write_all(error, data, size);
}

// The writer of a pipe closed it: the end of the input, not an error.
bool is_end(DWORD e) {
  return e == ERROR_BROKEN_PIPE || e == ERROR_PIPE_NOT_CONNECTED ||
         e == ERROR_HANDLE_EOF;
}

frame::ReadResult read_handle(char* into, std::size_t capacity) {
  DWORD got = 0;
  const DWORD want =
      capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
  if (ReadFile(input, into, want, &got, nullptr))
    return {got, 0};
  const DWORD e = GetLastError();
  return {0, is_end(e) ? 0 : static_cast<int>(e)};
}

// Standard input read ahead by a thread of its own, for a pipe that cannot
// be looked into: what has come is then known without waiting. Only the
// thread moves the bytes or the end of what is held; the server takes
// from the start.
struct ReadAhead {
  static constexpr std::size_t kSize = 1 << 20;

  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  char* data = nullptr;
  std::size_t begin = 0;  // data before this is taken
  std::size_t end = 0;    // data from here on is free
  bool ended = false;
  int error = 0;
};

// Never freed: its thread may read until the process ends.
ReadAhead* ahead = nullptr;

DWORD WINAPI read_ahead(void*) {
  ReadAhead& a = *ahead;
  for (;;) {
    AcquireSRWLockExclusive(&a.lock);
    for (;;) {
      if (a.begin == a.end)
        a.begin = a.end = 0;
      if (a.end < ReadAhead::kSize)
        break;
      if (a.begin > 0) {
        std::memmove(a.data, a.data + a.begin, a.end - a.begin);
        a.end -= a.begin;
        a.begin = 0;
        break;
      }
      // Full: wait until the server takes some.
      SleepConditionVariableSRW(&a.changed, &a.lock, INFINITE, 0);
    }
    const std::size_t at = a.end;
    ReleaseSRWLockExclusive(&a.lock);

    const frame::ReadResult r = read_handle(a.data + at, ReadAhead::kSize - at);

    AcquireSRWLockExclusive(&a.lock);
    a.end += r.size;
    const bool over = r.size == 0;
    if (over) {
      a.ended = true;
      a.error = r.error;
    }
    WakeAllConditionVariable(&a.changed);
    ReleaseSRWLockExclusive(&a.lock);
    if (over)
      return 0;
  }
}

frame::ReadResult take_ahead(char* into, std::size_t capacity) {
  ReadAhead& a = *ahead;
  AcquireSRWLockExclusive(&a.lock);
  while (a.begin == a.end && !a.ended)
    SleepConditionVariableSRW(&a.changed, &a.lock, INFINITE, 0);
  frame::ReadResult r{0, 0};
  if (a.begin < a.end) {
    r.size = a.end - a.begin < capacity ? a.end - a.begin : capacity;
    std::memcpy(into, a.data + a.begin, r.size);
    a.begin += r.size;
    WakeAllConditionVariable(&a.changed);
  } else {
    r.error = a.error;
  }
  ReleaseSRWLockExclusive(&a.lock);
  return r;
}

bool waiting_ahead() {
  ReadAhead& a = *ahead;
  AcquireSRWLockExclusive(&a.lock);
  const bool waiting = a.begin < a.end || a.ended;
  ReleaseSRWLockExclusive(&a.lock);
  return waiting;
}

// A pipe that cannot be looked into (Wine's, for one, says
// ERROR_NOT_SUPPORTED) gets a thread that reads it ahead; where none can
// be had, the server publishes having handled what one read brought.
void start_reading_ahead() {
  if (GetFileType(input) != FILE_TYPE_PIPE)
    return;
  DWORD available = 0;
  if (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) ||
      is_end(GetLastError()))
    return;
  ReadAhead* a = new (std::nothrow) ReadAhead;
  char* data = new (std::nothrow) char[ReadAhead::kSize];
  if (a == nullptr || data == nullptr) {
    delete a;
    delete[] data;
    return;
  }
  a->data = data;
  ahead = a;
  HANDLE thread = CreateThread(nullptr, 64 * 1024, read_ahead, nullptr,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    ahead = nullptr;
    delete a;
    delete[] data;
    return;
  }
  CloseHandle(thread);
}

}  // namespace

void start() {
  input = GetStdHandle(STD_INPUT_HANDLE);
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  error = GetStdHandle(STD_ERROR_HANDLE);
  start_reading_ahead();
}

frame::ReadResult read_input(char* into, std::size_t capacity) {
  return ahead != nullptr ? take_ahead(into, capacity)
                          : read_handle(into, capacity);
}

bool input_waiting() {
  if (ahead != nullptr)
    return waiting_ahead();
  const DWORD type = GetFileType(input);
  if (type != FILE_TYPE_PIPE)
    return type == FILE_TYPE_DISK;  // a file never waits
  DWORD available = 0;
  if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr))
    return is_end(GetLastError());  // its end is there
  return available > 0;
}

bool write_output(std::string_view bytes) {
  return frame::io::write_all(output, bytes.data(), bytes.size()) == 0;
}

void log(std::initializer_list<std::string_view> pieces) {
  // Made without allocating: the line may tell that memory has run out.
  frame::OutputBuffer line;
  line.attach(write_error, true, false);
  line.write("osklet-lsp: ");
  for (std::string_view piece : pieces)
    line.write(piece);
  line.write("\r\n");  // for a console; the protocol's streams stay untouched
  line.write_out();
}

}  // namespace osklet_lsp::channel
