#include "osklet-files/held_output.h"

#include <cstdlib>
#include <new>

#include "checker/layout_rules.h"
#include "common/frame.h"

namespace osklet_files {

std::string list_text(std::string_view list_name) {
  return list_name == "-" ? std::string("the list of names on standard input")
                          : "the list of names " + std::string(list_name);
}

FailureMessage failure_message(const Failure& f, std::string_view name) {
  char digits[20];
  const std::string number(
      digits, static_cast<std::size_t>(
                  checker::write_number(digits, f.number) - digits));
  FailureMessage m;
  m.subject = name;
  switch (f.kind) {
    case Failure::Kind::none:
      break;
    case Failure::Kind::error:
      m.reason = frame::error_text(f.error);
      if (!f.text.empty()) {
        m.reason += "; ";
        m.reason += f.text;
      }
      break;
    case Failure::Kind::text:
      m.reason = f.text;
      break;
    case Failure::Kind::not_written:
      m.reason = "not fixed: " + std::string(f.error != 0
                                                 ? frame::error_text(f.error)
                                                 : f.text);
      break;
    case Failure::Kind::line_too_long:
      m.reason = "line " + number + " is longer than 2147483647 bytes";
      break;
    case Failure::Kind::no_memory:
      m.reason = "line " + number + " is too long for the memory available";
      break;
    case Failure::Kind::empty_name:
      m.subject = f.text;
      m.reason = "name " + number + " is empty";
      m.line = "name " + number + " in " + list_text(f.text) + " is empty";
      return m;
    case Failure::Kind::list_error:
      m.subject = f.text;
      m.reason = frame::error_text(f.error);
      m.line = "cannot read " + list_text(f.text) + ": " + m.reason;
      return m;
  }
  m.line = m.subject + ": " + m.reason;
  return m;
}

bool ChunkPool::may_make() {
  if (made_.fetch_add(1, std::memory_order_relaxed) < most_chunks_)
    return true;
  made_.fetch_sub(1, std::memory_order_relaxed);
  return false;
}

Chunk* ChunkPool::given_back_anywhere() {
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
  for (Chunk* list : {free_, back_.load(std::memory_order_acquire)}) {
    while (list != nullptr) {
      Chunk* next = list->next;
      list->~Chunk();
      std::free(list);
      list = next;
    }
  }
}

Chunk* ChunkCache::take() {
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
  Chunk* last = first;
  std::size_t count = 1;
  for (; last->next != nullptr; last = last->next)
    ++count;
  first->owner->pool_.held_.fetch_sub(count, std::memory_order_relaxed);
  std::atomic<Chunk*>& back = first->owner->back_;
  last->next = back.load(std::memory_order_relaxed);
  while (!back.compare_exchange_weak(last->next, first,
                                     std::memory_order_release,
                                     std::memory_order_relaxed)) {
  }
}

}  // namespace osklet_files
