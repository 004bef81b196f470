// A stand-in for the process frame in unit tests: standard output goes to a
// string, standard input comes from a list of blocks, and a failure throws.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fake_frame {

// Everything written to standard output since the last reset().
std::string& output();

// The blocks that successive reads of standard input deliver, each exactly
// as given; after the last one reads find the end of the input, or fail
// with `error` when it is not 0.
void set_input(std::vector<std::string> blocks, int error = 0);

// How many reads of standard input were made.
int reads();

void set_console(bool console);

// Standard output lends room to make pieces in place (frame::OutputRoom)
// in a block of `capacity` bytes, as the real frame does in its buffer:
// what is made there joins output() as the room is given back, and a piece
// written after it moves on through the block as far as it fills. 0, the
// default, lends none.
void set_room(std::size_t capacity);

void reset();

// Thrown by frame::fail and frame::exit.
struct Exit {
  int status;
  std::string message;
};

}  // namespace fake_frame
