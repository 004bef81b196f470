/*
 * Words the messages for failures, and passes the chunks that hold output between the threads that
 * fill and write them. take() tries the worker's private list, then everything given back to its
 * own cache, then a new chunk within the pool's bound, and last what was given back to another
 * cache. give_back() returns chunks to the cache that made them, whoever took them. The pool's
 * `made_` is what the bound is checked against, while `held_` counts chunks taken and not yet
 * given back.
 */
#include "osklet-files/held_output.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "checker/layout_rules.h"
#include "common/frame.h"

namespace osklet_files {

std::string list_text(std::string_view list_name) {
  return list_name == "-" ? std::string("the list of names on standard input")
                          : "the list of names " + std::string(list_name);
}

namespace {

// "the list of names " and the list's name, or the words for standard
// input: the pieces list_text() joins.
void add_list_text(std::string_view list_name, FailureMessage& m) {
  if (list_name == "-") {
    m.line[m.pieces++] = "the list of names on standard input";
  } else {
    m.line[m.pieces++] = "the list of names ";
    m.line[m.pieces++] = list_name;
  }
}

// The three joined in `room`, as much of them as it holds (a system's
// text for an error and the walk's own fit many times over).
std::string_view joined(std::string_view a, std::string_view b,
                        std::string_view c, char (&room)[256]) {
  char* at = room;
  for (std::string_view piece : {a, b, c}) {
    // Cuts a piece to the room left, so a text that is too long loses its end and nothing is
    // written past the array.
    const std::size_t n = std::min<std::size_t>(
        piece.size(), static_cast<std::size_t>(room + sizeof room - at));
    at = std::copy(piece.begin(), piece.begin() + static_cast<long>(n), at);
  }
  return {room, static_cast<std::size_t>(at - room)};
}

}  // namespace

void failure_message(const Failure& f, std::string_view name,
                     FailureMessage& m) {
  const std::string_view number(
      m.digits, static_cast<std::size_t>(
                    checker::write_number(m.digits, f.number) - m.digits));
  m.subject = name;
  m.pieces = 0;
  switch (f.kind) {
    case Failure::Kind::none:
      break;
    case Failure::Kind::error:
      m.reason = frame::error_text(f.error);
      if (!f.text.empty())
        m.reason = joined(m.reason, "; ", f.text, m.reason_room);
      break;
    case Failure::Kind::text:
      m.reason = f.text;
      break;
    case Failure::Kind::not_written:
      m.reason = joined("not fixed: ",
                        f.error != 0 ? frame::error_text(f.error) : f.text, {},
                        m.reason_room);
      break;
    case Failure::Kind::line_too_long:
      m.reason = joined("line ", number, " is longer than 2147483647 bytes",
                        m.reason_room);
      break;
    case Failure::Kind::no_memory:
      m.reason = joined("line ", number,
                        " is too long for the memory available",
                        m.reason_room);
      break;
    case Failure::Kind::empty_name:
      m.subject = f.text;
      m.reason = joined("name ", number, " is empty", m.reason_room);
      // For name 3 of the list names.txt the pieces are "name ", "3", " in ", "the list of names
      // ", "names.txt" and " is empty": six, within kMostPieces. The case returns by itself
      // because the lines after the switch would add the subject and reason again.
      m.line[m.pieces++] = "name ";
      m.line[m.pieces++] = number;
      m.line[m.pieces++] = " in ";
      add_list_text(f.text, m);
      m.line[m.pieces++] = " is empty";
      return;
    case Failure::Kind::list_error:
      m.subject = f.text;
      m.reason = frame::error_text(f.error);
      m.line[m.pieces++] = "cannot read ";
      add_list_text(f.text, m);
      m.line[m.pieces++] = ": ";
      m.line[m.pieces++] = m.reason;
      return;
  }
  m.line[m.pieces++] = m.subject;
  m.line[m.pieces++] = ": ";
  m.line[m.pieces++] = m.reason;
}

bool ChunkPool::may_make() {
  // fetch_add gives the count before this chunk. With the default sizes the bound is 1024: a count
  // of 1023 admits the last chunk, while 1024 is refused and the addition undone.
  if (made_.fetch_add(1, std::memory_order_relaxed) < most_chunks_)
    return true;
  made_.fetch_sub(1, std::memory_order_relaxed);
  return false;
}

Chunk* ChunkPool::given_back_anywhere() {
  // The lock keeps a cache from being destroyed while its list is taken, as the destructor removes
  // the cache under the same lock.
  Locked held(lock_);
  for (ChunkCache* cache : caches_)
    if (Chunk* chunks =
            cache->back_.exchange(nullptr, std::memory_order_acquire))
      return chunks;
  return nullptr;
}

ChunkCache::ChunkCache(ChunkPool& pool) : pool_(pool) {
  Locked held(pool_.lock_);
  pool_.caches_.push_back(this);
}

ChunkCache::~ChunkCache() {
  {
    Locked held(pool_.lock_);
    std::erase(pool_.caches_, this);
  }
  free_chunks(free_);
  free_chunks(back_.load(std::memory_order_acquire));
}

// Frees a list of chunks; `made` counts them out of the pool's bound.
std::size_t ChunkCache::free_chunks(Chunk* list) {
  std::size_t count = 0;
  while (list != nullptr) {
    Chunk* next = list->next;
    list->~Chunk();
    std::free(list);
    list = next;
    ++count;
  }
  return count;
}

void ChunkCache::release() {
  // Chunks taken from another cache go back to it when written; those of
  // its own that are back are freed, and may be made again.
  std::size_t count = free_chunks(free_);
  free_ = nullptr;
  count += free_chunks(back_.exchange(nullptr, std::memory_order_acquire));
  pool_.made_.fetch_sub(count, std::memory_order_relaxed);
}

Chunk* ChunkCache::take() {
  // The whole list is taken at once, so later calls pop from `free_` without an atomic step.
  if (free_ == nullptr)
    free_ = back_.exchange(nullptr, std::memory_order_acquire);
  Chunk* chunk = free_;
  if (chunk != nullptr) {
    free_ = chunk->next;
    chunk->next = nullptr;
    chunk->size = 0;
  } else if (!pool_.may_make()) {
    // Chunks taken from another cache still go back to it.
    chunk = pool_.given_back_anywhere();
    if (chunk == nullptr)
      return nullptr;
    free_ = chunk->next;
    chunk->next = nullptr;
    chunk->size = 0;
  } else {
    // Header and bytes share one allocation, as data() starts right after the Chunk; hence malloc
    // with placement new here, and free() in free_chunks().
    void* memory = std::malloc(sizeof(Chunk) + pool_.chunk_size());
    if (memory == nullptr)
      return nullptr;  // the count stays: memory is short anyway
    chunk = new (memory) Chunk;
    chunk->owner = this;
  }
  pool_.held_.fetch_add(1, std::memory_order_relaxed);
  return chunk;
}

void ChunkCache::give_back(Chunk* first) {
  if (first == nullptr)
    return;
  // The list is walked before it is published: afterwards another thread may take the chunks and
  // change their links.
  Chunk* last = first;
  std::size_t count = 1;
  for (; last->next != nullptr; last = last->next)
    ++count;
  first->owner->pool_.held_.fetch_sub(count, std::memory_order_relaxed);
  std::atomic<Chunk*>& back = first->owner->back_;
  last->next = back.load(std::memory_order_relaxed);
  // On failure the exchange stores the current head in `last->next`, so the loop needs no body and
  // the retry links to the right chunk. Release order makes the links visible to the thread that
  // takes the list with acquire.
  while (!back.compare_exchange_weak(last->next, first,
                                     std::memory_order_release,
                                     std::memory_order_relaxed)) {
  }
}

}  // namespace osklet_files
