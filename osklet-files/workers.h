// The workers: each takes the next item of the walk, checks it, and hands
// its output to the ordered output, until there are no more items.
#pragma once

#include <cstdint>

#include "osklet-files/ordered_output.h"
#include "osklet-files/report.h"
#include "osklet-files/threads.h"
#include "osklet-files/walk.h"

namespace osklet_files {

class Workers {
 public:
  // With `report`, the items' faults go to it as entries, and their
  // failures too.
  Workers(Walk& walk, OrderedOutput& output, Report* report = nullptr)
      : walk_(walk), output_(output), report_(report) {}

  // Checks every item with `count` workers, the calling thread one of them.
  void run(int count);

 private:
  static void work(void* workers);
  void work();
  bool take(Item& item, std::uint64_t& number, std::uint64_t& input_turn);
  void wait_for_input_turn(std::uint64_t turn);
  void end_input_turn();

  Walk& walk_;
  OrderedOutput& output_;
  Report* const report_;

  // Guards the walk and the numbers handed out with its items.
  Mutex walk_lock_;
  std::uint64_t next_number_ = 0;
  std::uint64_t next_input_turn_ = 0;

  // Standard input may be named more than once: its items read it one at
  // a time, in their order, so that any number of workers read it alike.
  Mutex input_lock_;
  Condition input_changed_;
  std::uint64_t input_turn_ = 0;
};

}  // namespace osklet_files
