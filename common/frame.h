// The process frame both tools run in: the standard streams, the interrupt
// notice and the exit. One header; the platform half is frame-posix.cc or
// frame-win32.cc.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

namespace frame {

// The signals a tool answers with the interrupt notice. Any other signal
// keeps the platform's default action.
enum class Interrupts {
  interrupt_and_abort,  // Ctrl-C and abort only
  all,                  // also termination and break
};

// Exit statuses besides 0 (normal end) and 1 (after the interrupt notice).
inline constexpr int kStatusInputFailed = 2;
inline constexpr int kStatusNoMemoryAtStartup = 255;

// Installs the interrupt handling and attaches standard input and output.
// Call it first, before the arguments are looked at. `program` names the
// tool in messages on standard error.
void start(std::string_view program, Interrupts which);

// The argument list, the program name at index 0. POSIX hands it over
// ready split; on Windows it is split from the process's command line and
// argc/argv are ignored. The views live until the process ends.
std::span<const std::string_view> arguments(int argc, char** argv);

// The same list for a tool that takes file names, which must reach it
// whatever the code page: on Windows split by the same rules from the
// process's UTF-16 command line, each argument in WTF-8 (common/wtf8.h);
// elsewhere the arguments as they come, as arguments() gives them.
std::span<const std::string_view> utf8_arguments(int argc, char** argv);

// Appends bytes to standard output, through its buffering and line ends.
// Failed writes lose their bytes silently; later writes are tried again.
void write(std::string_view bytes);

// Room at the end of standard output's buffer to make pieces in place,
// lent for one output operation: a signal that comes while it is held is
// answered as it is given back, after every piece made in it. A short
// piece written in great numbers is spared the copy that write() makes.
//
// A piece goes in place only when size() is more than its length, so that
// the room never fills the block; any other piece goes through write().
// Where pieces cannot be made in place (unbuffered, in text mode, or a
// frame that lends no room: made_piece.cc), size() is always 0.
class OutputRoom {
 public:
  OutputRoom() : OutputRoom(lend()) {}
  ~OutputRoom() { give_back(at_); }
  OutputRoom(const OutputRoom&) = delete;
  OutputRoom& operator=(const OutputRoom&) = delete;

  char* at() const { return at_; }
  std::size_t size() const { return static_cast<std::size_t>(limit_ - at_); }
  // Takes the piece made at at() up to `end`.
  void made(char* end) { at_ = end; }
  // Appends a piece made elsewhere, after the pieces made in the room,
  // exactly as frame::write would.
  void write(std::string_view piece) {
    const Span room = write_after(at_, piece);
    at_ = room.at;
    limit_ = room.limit;
  }

 private:
  // The platform's half passes the room by value, so that its two ends
  // can stay in registers while pieces are made.
  struct Span {
    char* at;
    char* limit;
  };
  explicit OutputRoom(Span room) : at_(room.at), limit_(room.limit) {}
  static Span lend();  // begins the output operation
  static void give_back(char* end);  // ends it
  static Span write_after(char* end, std::string_view piece);

  char* at_;
  char* limit_;
};

// One block read from standard input: size > 0 bytes, or size 0 at the end
// of the input, or error != 0 (the platform's error code) when it failed.
struct ReadResult {
  std::size_t size = 0;
  int error = 0;
};

// Reads up to capacity bytes of standard input, untranslated. Interrupted
// reads are retried.
ReadResult read_input(char* into, std::size_t capacity);

// True when standard input is a terminal, console or other character device.
bool input_is_character_device();

// The platform's text for an error code of read_input (on Windows in
// UTF-8). Later calls may change the text.
std::string_view error_text(int error);

// Writes out standard output and ends the process with the status.
[[noreturn]] void exit(int status);

// Writes out standard output, then the pieces of one line on standard
// error, and ends the process with the status.
[[noreturn]] void fail(std::initializer_list<std::string_view> message,
                       int status);

// Start-up could not get memory: a message on standard error and status 255,
// without writing out what is buffered.
[[noreturn]] void out_of_memory_at_startup();

}  // namespace frame
