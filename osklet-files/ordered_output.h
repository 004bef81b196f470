// The output of the items in their order, whatever order the workers check
// them in, in bounded memory.
//
// Each item in flight has a slot: its output so far, up to a fixed cap.
// The item at the head of the order owns standard output and writes
// straight to it, its slot only gathering pieces; an item behind it that
// fills its slot waits until it is at the head. An item done before its
// turn leaves its slot to whoever brings the head to it. A worker keeps a
// slot before it takes an item, so no more than the slots' number of items
// are ever in flight: memory is bounded by the slots, not by the number of
// files or the amount of output.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "checker/diagnostic_output.h"
#include "osklet-files/standard_output.h"
#include "osklet-files/threads.h"

namespace osklet_files {

// Why an item could not be checked to its end; told on standard error
// after its output as "osklet-files: NAME: REASON".
struct Failure {
  enum class Kind { none, error, text, line_too_long, no_memory };
  Kind kind = Kind::none;
  int error = 0;          // Kind::error: the platform's code
  std::string_view text;  // Kind::text: the reason itself
  std::int64_t line = 0;  // the line that could not be held
};

// The REASON of that message.
std::string failure_reason(const Failure& failure);

class OrderedOutput {
  struct Slot;

 public:
  static constexpr std::size_t kSlotCapacity = 256 * 1024;

  // `slots` at least 1. Writes through `out` once start() is called.
  OrderedOutput(StandardOutput& out, std::size_t slots,
                std::size_t slot_capacity = kSlotCapacity);
  ~OrderedOutput();
  OrderedOutput(const OrderedOutput&) = delete;
  OrderedOutput& operator=(const OrderedOutput&) = delete;

  // Gets the slots' memory; false when there is none.
  bool create();

  // Waits for a free slot and keeps it for the caller's next item.
  void reserve();
  // Gives back a slot kept for an item that did not come.
  void unreserve();

  // The output of item `number`, counted from 0 in the order; the caller
  // took the number while it held a reserved slot, in the order of the
  // items. Its lines go to the item's slot, or straight out at the head.
  class Item final : public checker::DiagnosticOutput {
   public:
    Item(OrderedOutput& ordered, std::uint64_t number, std::string_view name);
    ~Item() = default;

    // The item is checked, or failed as `failure` tells: its output and
    // message go out now or when its turn comes.
    void finish(const Failure& failure);

   private:
    void write_made(std::size_t size, Maker make,
                    const void* context) override;
    void write_long(std::size_t size, Maker make, const void* context);
    void wait_for_turn();

    OrderedOutput& ordered_;
    const std::uint64_t number_;
    Slot& slot_;
    bool at_head_ = false;
  };

  // After the last item: whether one had a diagnostic, or failed.
  bool faults() const { return faults_; }
  bool failures() const { return failures_; }

 private:
  Slot& slot(std::uint64_t number);
  void write_slot(Slot& slot);
  void write_from(std::uint64_t number);

  StandardOutput& out_;
  const std::size_t slot_count_;
  const std::size_t slot_capacity_;
  std::unique_ptr<Slot[]> slots_;

  Mutex lock_;
  // Each item that waits for its turn waits on its slot's condition, and
  // a worker that waits for a slot on this one: a move of the head wakes
  // only the worker it concerns.
  Condition slot_free_;
  std::size_t reserved_ = 0;
  // The number of the item at the head. Changed with the lock held; read
  // without it only by an item on a terminal, to stream once it is next.
  std::atomic<std::uint64_t> head_ = 0;

  // Written by the head only.
  bool faults_ = false;
  bool failures_ = false;
};

}  // namespace osklet_files
