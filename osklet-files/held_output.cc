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
      break;
    case Failure::Kind::text:
      m.reason = f.text;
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
