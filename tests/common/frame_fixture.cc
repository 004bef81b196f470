// A program on the frame for its end-to-end tests.
//
//   frame_fixture all|some COUNT [SIGNAL]
//                                 writes the pieces 0 1 2 ... COUNT-1 (each
//                                 a number and a space, every seventh a
//                                 number and a LF); COUNT 0 writes forever.
//                                 "all" answers every handled signal with
//                                 the notice, "some" Ctrl-C and abort only.
//                                 With SIGNAL it then raises that signal
//                                 instead of ending.
//   frame_fixture prompt          writes "ready" and a LF, then reads
//                                 standard input to its end.
//
// Every other piece, and the LF after "ready", is made in an OutputRoom,
// so that the tests cover both ways of writing.

#include <charconv>
#include <csignal>
#include <cstdlib>

#include "common/frame.h"

namespace {

constexpr std::size_t kPiece = 24;

char* make_piece(char* into, long i) {
  char* end = std::to_chars(into, into + 22, i).ptr;
  *end++ = i % 7 == 6 ? '\n' : ' ';
  return end;
}

// The piece made in the room where it has room enough, or elsewhere.
void write_made_piece(long i) {
  frame::OutputRoom room;
  if (room.size() > kPiece) {
    room.made(make_piece(room.at(), i));
    return;
  }
  char piece[kPiece];
  room.write({piece, static_cast<std::size_t>(make_piece(piece, i) - piece)});
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  frame::start("frame_fixture", mode == "some"
                                    ? frame::Interrupts::interrupt_and_abort
                                    : frame::Interrupts::all);
  const auto args = frame::arguments(argc, argv);
  if (mode == "prompt") {
    frame::write("ready");
    {
      frame::OutputRoom room;
      if (room.size() > 1) {
        *room.at() = '\n';
        room.made(room.at() + 1);
      } else {
        room.write("\n");
      }
    }
    char block[4096];
    while (frame::read_input(block, sizeof block).size > 0) {
    }
    frame::exit(0);
  }
  const long count = args.size() > 2 ? std::atol(argv[2]) : 0;
  for (long i = 0; count == 0 || i < count; ++i) {
    if (i % 2 == 1) {
      write_made_piece(i);
      continue;
    }
    char piece[kPiece];
    frame::write(
        {piece, static_cast<std::size_t>(make_piece(piece, i) - piece)});
  }
  if (args.size() > 3)
    std::raise(std::atoi(argv[3]));
  frame::exit(0);
}
