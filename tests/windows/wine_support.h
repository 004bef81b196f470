// Running the Windows programs under Wine for the end-to-end tests, and
// what their output looks like in text mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/notice_check.h"
#include "tests/support/subprocess.h"

namespace wine_support {

// Each LF as CR LF: what text mode makes of the tools' lines.
std::string crlf(const std::string& text);

// The path of a file of this machine as Wine's drive Z: shows it.
std::string windows_path(std::string path);

// `argv` run under wine, on the run's one Wine server and prefix.
subprocess::Options wine(std::vector<std::string> argv);

// osklet-files.exe with `arguments` under Wine, `input` on its standard
// input.
subprocess::Result run_files(std::vector<std::string> arguments,
                             std::string_view input = {});

// Runs under Wine with stdin a pipe that stays open and silent.
subprocess::Result run_silent(std::vector<std::string> argv);

// Hands `program` the command line `line` exactly, through
// raw_command_line.exe; stdin is closed at once.
subprocess::Result run_raw(const std::string& program, std::string_view line);

// Sends console control event `event` to `program` (its .exe first)
// through control_event.exe, once the program is where the event must find
// it. With `input`, that is once the program has read all of it and waits
// for more. Without, it is once the program is held up writing into a
// small pipe, which is read only when the event's handler waits for that
// write to end: the program must handle the event. With
// Reader::leaves_then, the pipe is closed instead of read, as a reader
// that quits.
enum class Reader { reads_on, leaves_then };
subprocess::Result with_control_event(int event,
                                      std::vector<std::string> program,
                                      std::string_view input = {},
                                      Reader reader = Reader::reads_on);

// The output split at the interrupt notice at its end, whose three lines
// must end in CR LF like all the rest.
std::optional<notice_check::Interrupted> split_notice(const std::string& out);

// Checks an interrupted run: status 1, a prefix of `full`, then the notice
// for `signal`.
void expect_prefix_and_notice(const subprocess::Result& r,
                              const std::string& full, int signal);

// vantrel's output for the three mapped names, and its usage line.
std::string class_text(const std::string& functor, const std::string& target,
                       const std::string& function);
extern const std::string kVantrelUsage;

// What frame_fixture writes (the numbers from 0, each followed by a space,
// every seventh by a LF), in text mode: `count` pieces, or at least
// `bytes` bytes.
std::string stream_of(long count);
std::string stream(std::size_t bytes);

}  // namespace wine_support
