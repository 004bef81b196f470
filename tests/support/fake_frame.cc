/*
 * Implements the frame functions over file-wide variables that a test sets and inspects through
 * fake_frame. Written bytes and pieces made in lent room join one string in the order they are
 * written or given back, while reads take the next queued block. State carries over between tests
 * until reset() clears it, and no lock guards it.
 */
#include "tests/support/fake_frame.h"

#include <cstring>
#include <utility>

#include "common/frame.h"

namespace fake_frame {

namespace {

std::string out;
std::vector<std::string> blocks;
std::size_t next_block = 0;
int read_count = 0;
int final_error = 0;
bool console = false;
// The block standard output lends room in, and how much of it is taken.
std::vector<char> block;
std::size_t taken = 0;

}  // namespace

std::string& output() { return out; }

void set_input(std::vector<std::string> input, int error) {
  blocks = std::move(input);
  next_block = 0;
  final_error = error;
}

int reads() { return read_count; }

void set_console(bool value) { console = value; }

void set_room(std::size_t capacity) {
  block.assign(capacity, '\0');
  taken = 0;
}

void reset() {
  out.clear();
  set_input({});
  read_count = 0;
  console = false;
  set_room(0);
}

}  // namespace fake_frame

namespace frame {

void start(std::string_view, Interrupts) {}

std::span<const std::string_view> arguments(int, char**) { return {}; }

void write(std::string_view bytes) { fake_frame::out.append(bytes); }

OutputRoom::Span OutputRoom::lend() {
  using namespace fake_frame;
  if (block.empty())
    return {nullptr, nullptr};
  return {block.data() + taken, block.data() + block.size()};
}

void OutputRoom::give_back(char* end) {
  using namespace fake_frame;
  // Null is what lend() hands out when there is no room, so nothing was made and the position
  // stays.
  if (end == nullptr)
    return;
  out.append(block.data() + taken, end);
  taken = static_cast<std::size_t>(end - block.data());
}

OutputRoom::Span OutputRoom::write_after(char* end, std::string_view piece) {
  using namespace fake_frame;
  // What was made in the room goes out first, or the piece would overtake it.
  give_back(end);
  out.append(piece);
  if (block.empty())
    return {nullptr, nullptr};
  // Wraps so that at least one byte is lent: in a block of 8, 5 taken and a piece of 4 leave 1
  // taken. The check for an empty block above keeps this from dividing by zero.
  taken = (taken + piece.size()) % block.size();
  return lend();
}

ReadResult read_input(char* into, std::size_t capacity) {
  using namespace fake_frame;
  ++read_count;
  if (next_block == blocks.size())
    return {0, final_error};
  // An empty block gives 0 bytes and no error, which the caller cannot tell from the end of the
  // input.
  const std::string& block = blocks[next_block++];
  if (block.size() > capacity)
    throw Exit{-1, "test block larger than a read"};
  std::memcpy(into, block.data(), block.size());
  return {block.size(), 0};
}

bool input_is_character_device() { return fake_frame::console; }

std::string_view error_text(int) { return "test error"; }

void exit(int status) { throw fake_frame::Exit{status, ""}; }

void fail(std::initializer_list<std::string_view> message, int status) {
  std::string text;
  for (std::string_view piece : message)
    text.append(piece);
  throw fake_frame::Exit{status, text};
}

void out_of_memory_at_startup() {
  throw fake_frame::Exit{kStatusNoMemoryAtStartup, "out of memory"};
}

}  // namespace frame
