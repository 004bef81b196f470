/*
 * Runs one loop on several threads: take an item from the shared walk, check it, and finish its
 * numbered output. Items are taken under one lock, while checks run side by side. Standard input
 * items also wait for a turn, so their reads follow the walk's order.
 */
#include "osklet-files/workers.h"

#include "osklet-files/file_check.h"

namespace osklet_files {

void Workers::run(int count) { run_on_threads(count, work, this); }

void Workers::work(void* workers) { static_cast<Workers*>(workers)->work(); }

void Workers::work() {
  LineHolder line;
  Item item;
  for (;;) {
    // Comes before take, so no worker sits in this call while holding an item's number; the worker
    // that finds the walk at its end gives the reservation back.
    output_.reserve();
    std::uint64_t number = 0;
    std::uint64_t input_turn = 0;
    if (!take(item, number, input_turn)) {
      output_.unreserve();
      return;
    }
    OrderedOutput::Item out(output_, number, item.name);
    Failure failure;
    switch (item.kind) {
      case Item::Kind::failed:
        failure.kind = item.error != 0 ? Failure::Kind::error
                                       : Failure::Kind::text;
        failure.error = item.error;
        failure.text = item.reason;
        break;
      case Item::Kind::standard_input:
        wait_for_input_turn(input_turn);
        failure = check_item(item, line, out, report_);
        end_input_turn();
        break;
      case Item::Kind::file:
        failure = check_item(item, line, out, report_);
        break;
    }
    if (report_ != nullptr && failure.kind != Failure::Kind::none)
      report_->failed(number, item.name,
                      item.kind == Item::Kind::standard_input,
                      failure_reason(failure));
    out.finish(failure);
  }
}

bool Workers::take(Item& item, std::uint64_t& number,
                   std::uint64_t& input_turn) {
  Locked held(walk_lock_);
  if (!walk_.next(item))
    return false;
  // Numbered under the lock that guards the walk, so numbers follow its order: file, standard
  // input, file, standard input get 0 to 3, and the two inputs turns 0 and 1.
  number = next_number_++;
  if (item.kind == Item::Kind::standard_input)
    input_turn = next_input_turn_++;
  return true;
}

void Workers::wait_for_input_turn(std::uint64_t turn) {
  Locked held(input_lock_);
  while (input_turn_ != turn)
    input_changed_.wait(input_lock_);
}

void Workers::end_input_turn() {
  Locked held(input_lock_);
  ++input_turn_;
  // Wakes all, since each waiter needs a different turn and a single wake could reach the wrong
  // one.
  input_changed_.notify_all();
}

}  // namespace osklet_files
