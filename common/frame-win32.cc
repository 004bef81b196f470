// The frame on Windows, on the Windows API itself: the command line, the
// standard handles, text mode and the exit are ours, not the C runtime's.
//
// Console control events (Ctrl-C, Ctrl-Break, closing the console, log-off,
// shut-down) run their handler on a thread of their own, which may come in
// the middle of a write on the main thread. Every output operation holds
// one critical section, and the handler takes it before it writes out what
// is buffered and the notice, so it never sees a half-done operation. A
// critical section is not fair: the main thread could take it again and
// again while the handler waits, so the handler also leaves its signal,
// and the main thread delivers it itself as its operation ends. Whichever
// thread gets there first writes the notice; the lock is never given back,
// and the other waits until the process has ended. The normal exit takes
// it the same way, so an event after it comes too late.
//
// A write that fails loses its bytes and the run goes on, except when the
// reader of a pipe is gone (ERROR_NO_DATA or ERROR_BROKEN_PIPE; Wine says
// ERROR_PIPE_NOT_CONNECTED): nothing can reach anyone any more, so the run
// ends there, with status 0, unless its end was already decided (an
// interrupt, the notice, a failure), which then keeps its status.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/descriptor_io.h"
#include "common/long_path.h"
#include "common/frame.h"
#include "common/notice.h"
#include "common/output_buffer.h"
#include "common/wtf8.h"

namespace frame {

namespace {

// The C runtime's numbers for the signals that console control events
// stand for.
constexpr int kSignalInterrupt = SIGINT;  // 2, Ctrl-C
constexpr int kSignalBreak = 21;          // every other control event

std::string_view program_name = "?";
OutputBuffer output;
HANDLE output_handle = INVALID_HANDLE_VALUE;
HANDLE input_handle = INVALID_HANDLE_VALUE;
HANDLE error_handle = INVALID_HANDLE_VALUE;
bool input_chr = false;
bool input_console = false;
bool break_is_handled = false;
CRITICAL_SECTION output_lock;
std::atomic<int> pending_signal = 0;
// Set, with the lock held, once the notice or a failure is on its way out.
bool end_decided = false;

bool reader_is_gone(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
         error == ERROR_PIPE_NOT_CONNECTED;
}

// Called with the lock held.
// A control event that waits for the lock has decided the end already:
// status 1, the notice with nowhere to go.
void write_stdout(const char* data, std::size_t size) {
  if (reader_is_gone(io::write_all(output_handle, data, size)) && !end_decided)
    ExitProcess(pending_signal.load() != 0 ? 1 : 0);
}

// The lock is never left: whoever comes next waits for the process to end.
[[noreturn]] void die(int signal) {
  EnterCriticalSection(&output_lock);
  end_decided = true;
  output.write_out();
  char text[kNoticeCapacity];
  output.write(format_notice(signal, text));
  output.write_out();
  ExitProcess(1);
}

// Called with the lock held, between two operations.
void deliver_pending_signal() {
  const int signal = pending_signal.load();
  if (signal != 0)
    die(signal);
}

// The notice names the first signal that came.
[[noreturn]] void interrupt(int signal) {
  int none = 0;
  pending_signal.compare_exchange_strong(none, signal);
  die(pending_signal.load());
}

// One output operation: the console handler waits until it is over.
class OutputOperation {
 public:
  OutputOperation() { EnterCriticalSection(&output_lock); }
  ~OutputOperation() {
    deliver_pending_signal();
    LeaveCriticalSection(&output_lock);
  }
  OutputOperation(const OutputOperation&) = delete;
  OutputOperation& operator=(const OutputOperation&) = delete;
};

// Runs on a thread that the system starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT)
    interrupt(kSignalInterrupt);
  if (break_is_handled)
    interrupt(kSignalBreak);
  return FALSE;  // the next handler, at last the system's: the process ends
}

// Abort and termination come through the C runtime, on the thread that
// raised them.
void on_signal(int signal) { interrupt(signal); }

bool is_character_device(HANDLE handle) {
  return GetFileType(handle) == FILE_TYPE_CHAR;
}

// The line on standard error, with the CR LF of text mode; a console gets
// it as UTF-16, since the texts of error_text() are UTF-8.
void write_error_line(std::initializer_list<std::string_view> pieces) {
  char line[512];
  std::size_t n = 0;
  for (std::string_view piece : pieces) {
    const std::size_t take = std::min(piece.size(), sizeof line - 2 - n);
    std::memcpy(line + n, piece.data(), take);
    n += take;
  }
  line[n++] = '\r';
  line[n++] = '\n';
  if (io::is_console(error_handle)) {
    unicode::PieceDecoder decoder;
    io::write_console(error_handle, line, n, decoder);
    return;
  }
  io::write_all(error_handle, line, n);
}

// Which bytes of the ANSI code page begin a double-byte character.
bool lead_bytes[256];

bool is_lead_byte(unsigned char byte) { return lead_bytes[byte]; }

void find_lead_bytes() {
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info))
    return;
  // Pairs of first and last byte of each range, ended by a zero pair.
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
    for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b)
      lead_bytes[b] = true;
}

// The module's path, for a command line that is empty. Empty when it
// cannot be had.
std::string_view module_path() {
  for (DWORD size = MAX_PATH;; size *= 2) {
    char* path = static_cast<char*>(std::malloc(size));
    if (path == nullptr)
      out_of_memory_at_startup();
    const DWORD n = GetModuleFileNameA(nullptr, path, size);
    if (n < size || size >= 32768)
      return {path, std::min(n, size)};
    std::free(path);
  }
}

// The module's path in WTF-8, for a wide command line that is empty.
std::string module_path_utf8() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), size);
    if (n < size || size >= 32768) {
      std::string out;
      unicode::append_wtf8(std::wstring_view(path.data(), std::min(n, size)),
                           out);
      return out;
    }
    path.resize(path.size() * 2);
  }
}

// Ctrl-C ends a console read with nothing, and its handler may not have
// started yet: it gets a moment before the read is taken for the end of
// the input. Its exit ends the process during the wait.
void wait_for_a_ctrl_c() { Sleep(200); }

}  // namespace

void start(std::string_view program, Interrupts which) {
  program_name = program;
  InitializeCriticalSection(&output_lock);

  // The streams first: the handlers write to them.
  output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  input_handle = GetStdHandle(STD_INPUT_HANDLE);
  error_handle = GetStdHandle(STD_ERROR_HANDLE);
  output.attach(write_stdout, !is_character_device(output_handle),
                /*text_mode=*/true);
  input_chr = is_character_device(input_handle);
  DWORD mode = 0;
  input_console = GetConsoleMode(input_handle, &mode) != 0;

  break_is_handled = which == Interrupts::all;
  std::signal(SIGABRT, on_signal);
  if (which == Interrupts::all)
    std::signal(SIGTERM, on_signal);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

std::span<const std::string_view> arguments(int, char**) {
  static std::string_view* list = nullptr;
  const char* const command_line = GetCommandLineA();
  const std::string_view line =
      command_line != nullptr ? command_line : std::string_view();
  if (line.empty()) {
    list = static_cast<std::string_view*>(std::malloc(sizeof *list));
    if (list == nullptr)
      out_of_memory_at_startup();
    list[0] = module_path();
    return {list, 1};
  }
  find_lead_bytes();
  char* text = static_cast<char*>(std::malloc(line.size()));
  list = static_cast<std::string_view*>(
      std::malloc((line.size() + 1) * sizeof *list));
  if (text == nullptr || list == nullptr)
    out_of_memory_at_startup();
  const std::size_t count = split_command_line(line, is_lead_byte, text, list);
  return {list, count};
}

std::span<const std::string_view> utf8_arguments(int, char**) {
  static std::string text;
  static std::vector<std::string_view> list;
  const wchar_t* const command_line = GetCommandLineW();
  const std::wstring_view line =
      command_line != nullptr ? command_line : std::wstring_view();
  try {
    if (line.empty()) {
      text = module_path_utf8();
      list.assign(1, text);
      return list;
    }
    std::vector<wchar_t> units(line.size());
    std::vector<std::wstring_view> views(line.size() + 1);
    const std::size_t count =
        split_command_line(line, units.data(), views.data());
    // Each argument's end in `text`: the views are made once it is whole.
    std::vector<std::size_t> ends;
    ends.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      unicode::append_wtf8(views[i], text);
      ends.push_back(text.size());
    }
    std::size_t begin = 0;
    for (std::size_t end : ends) {
      list.push_back(std::string_view(text).substr(begin, end - begin));
      begin = end;
    }
  } catch (const std::bad_alloc&) {
    out_of_memory_at_startup();
  }
  return list;
}

void write(std::string_view bytes) {
  OutputOperation op;
  output.write(bytes);
}

ReadResult read_input(char* into, std::size_t capacity) {
  const DWORD want =
      static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  DWORD got = 0;
  if (ReadFile(input_handle, into, want, &got, nullptr)) {
    if (got == 0 && input_console)
      wait_for_a_ctrl_c();
    return {got, 0};
  }
  const DWORD error = GetLastError();
  // The writer closed its end: that is the end of the input.
  if (error == ERROR_BROKEN_PIPE)
    return {0, 0};
  if (error == ERROR_OPERATION_ABORTED && input_console) {
    wait_for_a_ctrl_c();
    return {0, 0};
  }
  return {0, static_cast<int>(error != 0 ? error : ERROR_READ_FAULT)};
}

bool input_is_character_device() { return input_chr; }

std::string_view error_text(int error) {
  if (static_cast<unsigned long>(error) == paths::kPathTooLong)
    return paths::kPathTooLongText;
  // In UTF-8, as the names beside it are, whatever the code page.
  static std::string text;
  wchar_t wide[512];
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), 0, wide, sizeof wide / sizeof *wide,
      nullptr);
  while (n > 0 && (wide[n - 1] == L'\r' || wide[n - 1] == L'\n' ||
                   wide[n - 1] == L' ' || wide[n - 1] == L'.'))
    --n;
  text.clear();
  if (n == 0) {
    char number[16];
    text = "error ";
    text.append(number,
                std::to_chars(number, number + sizeof number, error).ptr);
    return text;
  }
  unicode::append_wtf8(std::wstring_view(wide, n), text);
  return text;
}

void exit(int status) {
  EnterCriticalSection(&output_lock);
  output.write_out();
  deliver_pending_signal();
  ExitProcess(static_cast<UINT>(status));
}

void fail(std::initializer_list<std::string_view> message, int status) {
  EnterCriticalSection(&output_lock);
  end_decided = true;
  output.write_out();
  deliver_pending_signal();
  write_error_line(message);
  ExitProcess(static_cast<UINT>(status));
}

void out_of_memory_at_startup() {
  write_error_line({program_name, ": out of memory at start-up"});
  ExitProcess(kStatusNoMemoryAtStartup);
}

}  // namespace frame
