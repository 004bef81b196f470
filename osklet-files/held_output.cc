#include "osklet-files/held_output.h"

#include <cstdlib>
#include <new>

namespace osklet_files {

ChunkPool::~ChunkPool() {
  while (free_ != nullptr) {
    Chunk* next = free_->next;
    free_->~Chunk();
    std::free(free_);
    free_ = next;
  }
}

Chunk* ChunkPool::take() {
  Locked held(lock_);
  if (free_ != nullptr) {
    Chunk* chunk = free_;
    free_ = chunk->next;
    chunk->next = nullptr;
    chunk->size = 0;
    return chunk;
  }
  if (made_ == most_chunks_)
    return nullptr;
  void* memory = std::malloc(sizeof(Chunk) + chunk_size_);
  if (memory == nullptr)
    return nullptr;
  ++made_;
  return new (memory) Chunk;
}

void ChunkPool::give_back(Chunk* first) {
  if (first == nullptr)
    return;
  Chunk* last = first;
  while (last->next != nullptr)
    last = last->next;
  Locked held(lock_);
  last->next = free_;
  free_ = first;
}

}  // namespace osklet_files
