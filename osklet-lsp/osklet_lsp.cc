// osklet-lsp: osklet's layout check as a language server. It speaks the
// Language Server Protocol on standard input and output and logs to
// standard error only.

#include <new>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "common/descriptor_io.h"
#include "common/frame.h"
#include "common/version_text.h"
#include "osklet-lsp/channel.h"
#include "osklet-lsp/message_reader.h"
#include "osklet-lsp/server.h"

#ifndef TOOLS_VERSION
#error "TOOLS_VERSION names the project's version"
#endif

namespace {

using namespace osklet_lsp;

constexpr std::string_view kUsage =
    "usage: osklet-lsp [--stdio]\n"
    "       osklet-lsp --help | --version\n"
    "osklet's layout check for editors: a language server on standard input\n"
    "and output that reports each misplaced run of tabs and each double\n"
    "space before a comment in the open .e documents as they are edited,\n"
    "and fixes them when asked to format or for a quick fix.\n"
    "  --stdio    speak the protocol on standard input and output (the\n"
    "             only way; clients pass it)\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

void send(std::string_view header, std::string_view body) {
  // A client that has gone away is seen at the end of its input.
  if (channel::write_output(header))
    channel::write_output(body);
}

// --help and --version go to a console like the other tools' texts, line
// ends and all; only the protocol's streams stay untranslated.
[[noreturn]] void show(std::string_view text) {
  frame::start("osklet-lsp", frame::Interrupts::interrupt_and_abort);
  frame::write(text);
  frame::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  // No file may take the place of a closed standard stream.
  frame::io::reserve_standard_streams();
  const auto arguments = frame::arguments(argc, argv);
  for (std::string_view argument : arguments.subspan(1)) {
    if (argument == "--help" ||
        (frame::kSlashQuestionIsHelp && argument == "/?"))
      show(kUsage);
    if (argument == "--version")
      show(frame::version_text("osklet-lsp", TOOLS_VERSION));
    if (argument != "--stdio") {
      frame::start("osklet-lsp", frame::Interrupts::interrupt_and_abort);
      frame::fail({"osklet-lsp: unknown argument ", argument,
                   "\nSee osklet-lsp --help."},
                  2);
    }
  }

  channel::start();
  Server server(TOOLS_VERSION, {send, channel::log});
  MessageReader reader(channel::read_input);
  std::string body;
  std::string error;
  for (;;) {
    MessageReader::Outcome outcome;
    try {
      outcome = reader.next(body, error);
    } catch (const std::bad_alloc&) {
      // Not even room for a header: nothing more can be read.
      channel::log({"out of memory while reading standard input"});
      return 1;
    }
    switch (outcome) {
      case MessageReader::Outcome::message:
        server.take(body);
        break;
      case MessageReader::Outcome::cut:
        server.take_cut(body);
        break;
      case MessageReader::Outcome::end:
        // The client has gone, or closed the stream without exit.
        return server.shut_down() ? 0 : 1;
      case MessageReader::Outcome::fault:
        channel::log({error});
        return 1;
    }
    if (server.exited())
      return server.status();
    // Every message that waits is handled before anything is checked, so
    // that a burst of changes is checked once.
    if (!reader.message_held() && !channel::input_waiting())
      server.publish_changes();
  }
}
