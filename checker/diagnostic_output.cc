/*
 * Makes one diagnostic line directly in standard output's buffer when the room there allows, and
 * otherwise in a separate piece that goes through write.
 */
#include "checker/diagnostic_output.h"

#include <memory>
#include <new>

namespace checker {

void FrameOutput::write_made(std::size_t size, Maker make,
                             const void* context) {
  frame::OutputRoom room;
  // Strictly greater: a line made in place may not fill the room.
  if (room.size() > size) {
    room.made(make(room.at(), context));
    return;
  }
  char line[128];
  std::unique_ptr<char[]> long_line;
  char* piece = line;
  if (size > sizeof line) {
    long_line.reset(new (std::nothrow) char[size]);
    if (long_line == nullptr)
      return;  // lost, like a line whose write fails
    piece = long_line.get();
  }
  const char* end = make(piece, context);
  room.write({piece, static_cast<std::size_t>(end - piece)});
}

}  // namespace checker
