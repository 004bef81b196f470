#include "osklet-files/item_output.h"

#include "osklet-files/color_line.h"

namespace osklet_files {

void ItemOutput::take_fault(const Fault& fault) {
  if (style_ == LineStyle::none)
    return;
  const ColorLine line{name(), fault.line_number, fault.column, fault.tab};
  write_made(color_line_size(line), make_color_line, &line);
}

void ItemOutput::write_made(std::size_t size, Maker make,
                            const void* context) {
  if (!at_head_) {
    if (hold(size, make, context)) {
      // On a terminal each line of the node at the head shows at once.
      if (walk_.out().interactive() && walk_.at_head(node_))
        take_head();
      return;
    }
    // Held as much as it may: its turn comes before more.
    if (!walk_.at_head(node_))
      walk_.wait_for_turn(node_, turn_);
    take_head();
  }
  if (goes_out_)
    walk_.out().write_made(size, make, context);
}

// Holds the line in the node's chunks, taking another if it must; false
// at the head, or when it may hold no more.
bool ItemOutput::hold(std::size_t size, Maker make, const void* context) {
  HeldOutput& h = node_.held;
  Chunk* chunk = h.last;
  if (chunk == nullptr || size > chunks_.chunk_size() - chunk->size) {
    if (walk_.at_head(node_) || size > chunks_.chunk_size() ||
        h.chunks == walk_.item_most_chunks())
      return false;
    chunk = chunks_.take();
    if (chunk == nullptr)
      return false;
    (h.last != nullptr ? h.last->next : h.first) = chunk;
    h.last = chunk;
    ++h.chunks;
  }
  char* const at = chunk->data() + chunk->size;
  chunk->size += static_cast<std::size_t>(make(at, context) - at);
  return true;
}

// At the head: what was held goes out, and the chunks back.
void ItemOutput::take_head() {
  HeldOutput& h = node_.held;
  goes_out_ = walk_.output_goes_out(node_);
  if (goes_out_) {
    walk_.out().write_chunks(h.first);
    walk_.out().send();
  }
  ChunkCache::give_back(h.first);
  h.first = h.last = nullptr;
  h.chunks = 0;
  at_head_ = true;
}

}  // namespace osklet_files
