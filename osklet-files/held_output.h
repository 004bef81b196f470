// The output of an item checked ahead of its turn, held until the output
// reaches it: its lines in chunks, and why it failed. Chunks are made as
// they are needed, up to a bound for all items together, and reused:
// memory follows the output held, not the number of workers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "osklet-files/threads.h"

namespace osklet_files {

// Why an item could not be checked to its end, told on standard error
// after its output as "osklet-files: NAME: REASON".
struct Failure {
  enum class Kind {
    none,
    error,          // `error`: the platform's code; `text` a hint, if any
    text,           // `text`: the reason itself
    line_too_long,  // `number`: the line that could not be held
    no_memory,      // likewise
    empty_name,     // `number`: which name of the list `text`
    list_error,     // `error` reading the list `text`
    not_written,    // --fix kept the old text: `error`, or `text` if 0
  };
  Kind kind = Kind::none;
  int error = 0;
  std::string_view text;
  std::int64_t number = 0;
};

// What a failure is told as: "osklet-files: " and the pieces of `line`,
// for the item shown as `name`. A list's failures name the list instead.
// Made without memory of its own, for the head of the output to write
// whatever memory is left: the views are of `name`, of the failure's
// texts, and of the room within.
struct FailureMessage {
  FailureMessage() = default;
  FailureMessage(const FailureMessage&) = delete;
  FailureMessage& operator=(const FailureMessage&) = delete;

  std::string_view subject;  // the item, or the list ("-": standard input)
  std::string_view reason;   // the REASON, also for a report
  // The whole message, without "osklet-files: ".
  static constexpr std::size_t kMostPieces = 8;
  std::string_view line[kMostPieces];
  std::size_t pieces = 0;

  char reason_room[256];
  char digits[24];
};
void failure_message(const Failure& failure, std::string_view name,
                     FailureMessage& message);

// How messages name a --files0-from list.
std::string list_text(std::string_view list_name);

class ChunkCache;

struct Chunk {
  Chunk* next = nullptr;
  ChunkCache* owner = nullptr;  // whose chunk it is
  std::size_t size = 0;
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

// The bound on the chunks made, for all workers together.
class ChunkPool {
 public:
  static constexpr std::size_t kChunkSize = 16 * 1024;
  static constexpr std::size_t kMostHeld = 16 * 1024 * 1024;

  explicit ChunkPool(std::size_t chunk_size = kChunkSize,
                     std::size_t most_held = kMostHeld)
      : chunk_size_(chunk_size), most_chunks_(most_held / chunk_size) {}

  std::size_t chunk_size() const { return chunk_size_; }

  // Counts one more chunk made; false when all the bound allows are.
  bool may_make();
  // When all are made, the chunks given back to any cache and not yet
  // taken again, or nullptr.
  Chunk* given_back_anywhere();

  // Whether a quarter of the bound is not holding output: a worker starts a
  // file only then, so that it seldom has to wait with one half checked
  // (and the output with it).
  bool has_room() const {
    return held_.load(std::memory_order_relaxed) < most_chunks_ * 3 / 4;
  }
  // Whether half the bound is free: the workers held back for room wake
  // only then, all at once, rather than one a file as the head writes.
  bool has_room_again() const {
    return held_.load(std::memory_order_relaxed) < most_chunks_ / 2;
  }

 private:
  friend class ChunkCache;
  const std::size_t chunk_size_;
  const std::size_t most_chunks_;
  std::atomic<std::size_t> made_ = 0;
  alignas(64) std::atomic<std::size_t> held_ = 0;  // taken, not given back
  Mutex lock_;
  std::vector<ChunkCache*> caches_;  // every cache, for given_back_anywhere()
};

// A worker's chunks. It makes them within the pool's bound as it needs
// them, and whoever writes one out gives it back to it: no lock between
// workers, and a chunk goes back to the worker that fills it again. Once
// the bound is reached, a worker without one takes those given back to
// the others. A cache must outlive its worker, whose last chunks come back
// after it ends; the pool must outlive its caches.
class ChunkCache {
 public:
  explicit ChunkCache(ChunkPool& pool);
  ~ChunkCache();
  ChunkCache(const ChunkCache&) = delete;
  ChunkCache& operator=(const ChunkCache&) = delete;

  std::size_t chunk_size() const { return pool_.chunk_size(); }

  // An empty chunk, by the worker only; nullptr when the pool's bound is
  // reached and none is back, or there is no memory for another.
  Chunk* take();
  // Gives back a list of one cache's chunks linked by `next`, from any
  // thread.
  static void give_back(Chunk* first);
  // Frees the chunks given back and not taken again, by the worker only:
  // memory is short.
  void release();

 private:
  friend class ChunkPool;
  static std::size_t free_chunks(Chunk* list);
  ChunkPool& pool_;
  Chunk* free_ = nullptr;                   // the worker's alone
  alignas(64) std::atomic<Chunk*> back_ = nullptr;  // given back since
};

struct HeldOutput {
  Chunk* first = nullptr;
  Chunk* last = nullptr;
  std::size_t chunks = 0;
  Failure failure;
  bool checked = false;      // a file or standard input that was read
  std::uint64_t faults = 0;  // how many it has
  // Told after its output, as a failure is, but no failure: "NAME: NOTE".
  std::string_view note;
  // --fix: the faults it fixed, and whether its file was rewritten.
  std::uint64_t fixed = 0;
  bool rewritten = false;
  // --fix and --diff take a file once, whatever names it is reached by:
  // its device and inode, and whether it came before in the order, which
  // the holder of the head finds out as the output reaches it.
  bool identified = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool repeated = false;
  bool order_known = false;
};

}  // namespace osklet_files
