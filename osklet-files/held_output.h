// The output of an item checked ahead of its turn, held until the output
// reaches it: its lines in chunks taken from one pool, and why it failed.
// The pool makes chunks as they are needed, up to a bound for all items
// together, and takes them back for reuse: memory follows the output held,
// not the number of workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "osklet-files/threads.h"

namespace osklet_files {

// Why an item could not be checked to its end, told on standard error
// after its output as "osklet-files: NAME: REASON".
struct Failure {
  enum class Kind {
    none,
    error,          // `error`: the platform's code
    text,           // `text`: the reason itself
    line_too_long,  // `number`: the line that could not be held
    no_memory,      // likewise
    empty_name,     // `number`: which name of the list `text`
    list_error,     // `error` reading the list `text`
  };
  Kind kind = Kind::none;
  int error = 0;
  std::string_view text;
  std::int64_t number = 0;
};

// What a failure is told as: "osklet-files: " and the pieces of `into`,
// for the item shown as `name`. A list's failures name the list instead.
struct FailureMessage {
  std::string subject;  // the item, or the list ("-": standard input)
  std::string reason;   // the REASON, also for a report
  std::string line;     // the whole message, without "osklet-files: "
};
FailureMessage failure_message(const Failure& failure, std::string_view name);

// How messages name a --files0-from list.
std::string list_text(std::string_view list_name);

struct Chunk {
  Chunk* next = nullptr;
  std::size_t size = 0;
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

class ChunkPool {
 public:
  static constexpr std::size_t kChunkSize = 16 * 1024;
  static constexpr std::size_t kMostHeld = 16 * 1024 * 1024;

  explicit ChunkPool(std::size_t chunk_size = kChunkSize,
                     std::size_t most_held = kMostHeld)
      : chunk_size_(chunk_size), most_chunks_(most_held / chunk_size) {}
  ~ChunkPool();
  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;

  std::size_t chunk_size() const { return chunk_size_; }

  // An empty chunk; nullptr when all the pool may make are in use, or
  // there is no memory for another.
  Chunk* take();
  // Takes back a list of chunks linked by `next`.
  void give_back(Chunk* first);

 private:
  const std::size_t chunk_size_;
  const std::size_t most_chunks_;
  Mutex lock_;
  Chunk* free_ = nullptr;
  std::size_t made_ = 0;
};

struct HeldOutput {
  Chunk* first = nullptr;
  Chunk* last = nullptr;
  std::size_t chunks = 0;
  Failure failure;
  bool faulty = false;  // it has a diagnostic line
};

}  // namespace osklet_files
