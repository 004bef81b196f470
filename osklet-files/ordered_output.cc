#include "osklet-files/ordered_output.h"

#include <cstdlib>
#include <new>

#include "checker/layout_rules.h"
#include "common/frame.h"

namespace osklet_files {

std::string failure_reason(const Failure& f) {
  char number[20];
  const std::string_view line(
      number,
      static_cast<std::size_t>(checker::write_number(number, f.line) - number));
  switch (f.kind) {
    case Failure::Kind::none:
      break;
    case Failure::Kind::error:
      return std::string(frame::error_text(f.error));
    case Failure::Kind::text:
      return std::string(f.text);
    case Failure::Kind::line_too_long:
      return "line " + std::string(line) + " is longer than 2147483647 bytes";
    case Failure::Kind::no_memory:
      return "line " + std::string(line) +
             " is too long for the memory available";
  }
  return {};
}

struct OrderedOutput::Slot {
  char* data = nullptr;
  std::size_t size = 0;
  bool done = false;  // finished before its turn; the lock guards it
  bool faulty = false;
  Failure failure;
  std::string name;  // for the message of a failure
  Condition turn;    // the head came to this slot's item
};

OrderedOutput::OrderedOutput(StandardOutput& out, std::size_t slots,
                             std::size_t slot_capacity)
    : out_(out), slot_count_(slots), slot_capacity_(slot_capacity) {}

OrderedOutput::~OrderedOutput() {
  if (slots_ == nullptr)
    return;
  for (std::size_t i = 0; i < slot_count_; ++i)
    std::free(slots_[i].data);
}

bool OrderedOutput::create() {
  slots_.reset(new (std::nothrow) Slot[slot_count_]);
  if (slots_ == nullptr)
    return false;
  // Pages that are never written are never resident: a slot costs memory
  // only as far as its output ever reached.
  for (std::size_t i = 0; i < slot_count_; ++i) {
    slots_[i].data = static_cast<char*>(std::malloc(slot_capacity_));
    if (slots_[i].data == nullptr)
      return false;
  }
  return true;
}

OrderedOutput::Slot& OrderedOutput::slot(std::uint64_t number) {
  return slots_[number % slot_count_];
}

void OrderedOutput::reserve() {
  Locked held(lock_);
  while (reserved_ == slot_count_)
    slot_free_.wait(lock_);
  ++reserved_;
}

void OrderedOutput::unreserve() {
  Locked held(lock_);
  --reserved_;
  slot_free_.notify_one();
}

// Called by the head: the slot's output, then its message, and the slot
// made ready for its next item.
void OrderedOutput::write_slot(Slot& slot) {
  if (slot.size > 0)
    out_.write({slot.data, slot.size});
  faults_ = faults_ || slot.faulty;
  if (slot.failure.kind != Failure::Kind::none) {
    failures_ = true;
    out_.error_line(
        {"osklet-files: ", slot.name, ": ", failure_reason(slot.failure)});
  }
  slot.size = 0;
  slot.done = false;
  slot.faulty = false;
  slot.failure = Failure();
}

// The head is at `number`, whose item is done: writes it and every done
// item after it, then leaves the head at the first item not done.
void OrderedOutput::write_from(std::uint64_t number) {
  for (;;) {
    write_slot(slot(number));
    Locked held(lock_);
    --reserved_;
    slot_free_.notify_one();
    head_.store(++number, std::memory_order_release);
    Slot& next = slot(number);
    if (!next.done) {
      next.turn.notify_all();
      return;
    }
  }
}

OrderedOutput::Item::Item(OrderedOutput& ordered, std::uint64_t number,
                          std::string_view name)
    : DiagnosticOutput(name),
      ordered_(ordered),
      number_(number),
      slot_(ordered.slot(number)) {}

void OrderedOutput::Item::write_made(std::size_t size, Maker make,
                                     const void* context) {
  slot_.faulty = true;
  if (size > ordered_.slot_capacity_ - slot_.size) {
    // The slot is full: at the head its output goes out, behind it waits.
    wait_for_turn();
    ordered_.out_.write({slot_.data, slot_.size});
    slot_.size = 0;
    if (size > ordered_.slot_capacity_) {
      write_long(size, make, context);
      return;
    }
  }
  char* const end = make(slot_.data + slot_.size, context);
  slot_.size = static_cast<std::size_t>(end - slot_.data);
  if (ordered_.out_.interactive()) {
    // On a terminal each line of the item at the head shows at once.
    if (!at_head_ &&
        ordered_.head_.load(std::memory_order_acquire) == number_)
      at_head_ = true;
    if (at_head_) {
      ordered_.out_.write({slot_.data, slot_.size});
      slot_.size = 0;
    }
  }
}

// A line longer than a slot, which only a name of hundreds of kilobytes
// makes, at the head. Without memory for it, it is lost, as a line is that
// osklet cannot write.
void OrderedOutput::Item::write_long(std::size_t size, Maker make,
                                     const void* context) {
  const std::unique_ptr<char[]> line(new (std::nothrow) char[size]);
  if (line == nullptr)
    return;
  const char* end = make(line.get(), context);
  ordered_.out_.write({line.get(), static_cast<std::size_t>(end - line.get())});
}

void OrderedOutput::Item::wait_for_turn() {
  if (at_head_)
    return;
  Locked held(ordered_.lock_);
  while (ordered_.head_.load(std::memory_order_relaxed) != number_)
    slot_.turn.wait(ordered_.lock_);
  at_head_ = true;
}

void OrderedOutput::Item::finish(const Failure& failure) {
  slot_.failure = failure;
  if (failure.kind != Failure::Kind::none)
    slot_.name = name();
  if (!at_head_) {
    Locked held(ordered_.lock_);
    if (ordered_.head_.load(std::memory_order_relaxed) != number_) {
      // Whoever brings the head here writes it.
      slot_.done = true;
      return;
    }
  }
  ordered_.write_from(number_);
}

}  // namespace osklet_files
