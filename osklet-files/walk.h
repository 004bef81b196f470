// The files to check and the order of their output, shared by the
// workers.
//
// The output comes in the order of the PATHs, each directory walked depth
// first with its wanted entries in byte order of their names: a walk takes
// subdirectories and regular files whose names end in ".e", skips every
// entry whose name begins with "." and follows no link; a PATH is taken
// whatever it is, a link followed. That order is a tree of nodes (node.h):
// a directory's entries take its place once it is listed, whoever lists it
// and whenever, so the order never depends on which task ends first.
//
// Workers take tasks from the tree, always the first in the order that is
// free to start: reading more PATHs, looking at a PATH, listing a
// directory, checking a file. The head is the first node whose output has
// not gone out. The worker checking it writes straight to standard output;
// any other holds its output (held_output.h) up to a bound, then waits for
// its turn, and whoever brings the head to a node that is done writes what
// it holds. The head never waits for memory, and the first task free is
// always at or after it, so the run always goes on.
//
// One lock guards the tree; no system call is made under it but opening a
// directory again in a tree deeper than the directories kept open, and
// closing one when many are let go at once (the rest close as the lock is
// given up).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "osklet-files/count_line.h"
#include "osklet-files/directory.h"
#include "osklet-files/held_output.h"
#include "osklet-files/node.h"
#include "osklet-files/path_source.h"
#include "osklet-files/report.h"
#include "osklet-files/standard_output.h"
#include "osklet-files/threads.h"

namespace osklet_files {

// A run of nodes of one directory, or of the PATHs, still to hand out.
struct WalkStretch {
  Node* directory = nullptr;  // whose entries these are; null: the PATHs
  Node* next = nullptr;       // the next one to hand out
  Node* end = nullptr;        // where the stretch ends
  bool pending = false;  // a directory or PATH is being looked at
  // Its entries come soon: until they are handed out, or a subdirectory
  // of theirs is (the rest then comes after all below it), the directory
  // stays open for them.
  bool soon = false;
  WalkStretch* before = nullptr;
  WalkStretch* after = nullptr;
};

struct WalkLimits {
  std::size_t chunk_size = ChunkPool::kChunkSize;
  // The output held ahead of its turn, by all items together and by one.
  std::size_t most_held = ChunkPool::kMostHeld;
  std::size_t item_most_held = 256 * 1024;
  // Nodes handed out and not yet left behind by the head.
  std::size_t most_ahead = 8192;
  std::size_t directories_kept_open = 256;
  // Tasks that open a file or a directory, at once: the head's is handed
  // out whatever their number (descriptor_room.h).
  std::size_t tasks_at_once = static_cast<std::size_t>(-1);
  // A worker that lists a directory goes on into its first subdirectory,
  // leaving the files to the others: false for a single worker.
  bool descend = true;
};

class Walk {
 public:
  using Stretch = WalkStretch;

  struct Task {
    enum class Kind { read_paths, path, list, check, standard_input };
    Kind kind = Kind::read_paths;
    Node* node = nullptr;
    // Where a directory's entries go once it is listed.
    Stretch* place = nullptr;
    // An entry's directory, open until the task is over; or the error that
    // kept it from being opened again.
    const Directory* directory = nullptr;
    int error = 0;
  };

  // With `report`, what fails is told to it too, in the order of the
  // output.
  Walk(PathSource& paths, StandardOutput& out, const WalkLimits& limits = {},
       Report* report = nullptr);
  ~Walk();
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // The first task free to start, waiting for one; false once no task is
  // left or will come. `more` tells that another is free and no worker
  // idle.
  bool take(Task& task, bool& more);

  // Task::Kind::read_paths: reads the next PATHs into the tree.
  void read_paths();
  // A directory's task is over: its wanted entries in order, the error
  // that cut its listing short (or kept it from being opened), and the
  // directory, open, for its entries. True when it hands the caller its
  // next task in `next`: the first subdirectory; then `more` tells, as
  // take() does, that another is free and no worker idle.
  bool listed(const Task& task, std::vector<Entry>& entries, int error,
              Directory& directory, Task& next, bool& more);
  // A file's or standard input's task is over, as `failure` tells. A PATH
  // is either listed or finished. True when it hands the caller its next
  // task in `next`, then with `more` as take() gives it; false when the
  // caller is to take() one.
  bool finished(const Task& task, const Failure& failure, Task& next,
                bool& more);

  // A worker short of memory waits until another task ends, which gives
  // some back, telling `waiting` first: true then, and it tries again.
  // False when no other worker is doing a task (those waiting for their
  // turn do not count): the shortage stands.
  bool wait_for_room(void (*waiting)(void*), void* context);

  // For the output of a node being checked (item_output.h).
  bool at_head(const Node& node) const {
    return head_.load(std::memory_order_acquire) == &node;
  }
  void wait_for_turn(Node& node, Condition& turn);
  // By the holder of the head, at `node`: whether its output goes out. It
  // does unless its file came before in the order, under another name.
  bool output_goes_out(Node& node);
  ChunkPool& pool() { return pool_; }
  StandardOutput& out() { return out_; }
  std::size_t item_most_chunks() const { return item_most_chunks_; }

  // After the last task: whether a file had a diagnostic, or something
  // failed.
  bool faults() const { return faults_; }
  bool failures() const { return failures_; }
  // For the count at the end: the faults, the files that have any, the
  // files and standard inputs read to their end, and the items that failed.
  const RunCounts& counts() const { return counts_; }

 private:
  bool find_task(Task& task);
  void issue(Stretch* stretch, Task& task);
  bool has_free_task() const;
  bool opens_far(const Node& node) const;
  bool nothing_free_before(const Stretch* at) const;
  static bool opens(Node::Kind kind);
  void task_over(const Task& task);
  Stretch* insert_before(Stretch* at, Stretch* s, Node* directory);
  void remove(Stretch* stretch);
  void became_ready(Stretch* stretch);
  void wake(std::size_t tasks);
  bool no_worker_free() const;
  void entry_over(Node& node);
  bool keep(Node& directory, Directory& open);
  static bool may_let_go(const Node& directory);
  void let_go(Node& directory);
  // `uses` fewer use it; let go once none does and its entries are over.
  void unuse(Node& directory, std::size_t uses = 1);
  void climb(Node& directory);
  int reopen(Node& directory);
  void advance_from(Node* node);
  Node* pass_quiet(Node* node);
  Node* peek(const Node* node) const;
  Node* pass(Node* node);
  void drop_path(Node* node);
  [[noreturn]] void out_of_memory();
  void write_held(Node& node);
  void write_failure_in_pieces(const Node& node);

  PathSource& paths_source_;
  StandardOutput& out_;
  Report* const report_;
  const WalkLimits limits_;
  ChunkPool pool_;
  const std::size_t item_most_chunks_;

  class Held;
  // The lock alone in its cache line: those waiting for it read it all
  // the time, and each write of the holder's to a field beside it would
  // take the line back from them.
  alignas(64) Mutex lock_;
  alignas(64) Condition work_;  // idle workers wait here
  std::size_t idle_ = 0;
  std::size_t to_wake_ = 0;  // as the lock is given up
  bool wake_all_ = false;
  // Workers looking out for a task before they sleep, and what they look
  // at: a count of the times tasks came, and the end.
  alignas(64) std::atomic<std::size_t> looking_out_ = 0;
  std::atomic<std::uint64_t> tasks_added_ = 0;
  std::atomic<bool> ended_ = false;

  // The tasks still to hand out, in the order of the tree: stretches of a
  // directory's entries, a place for each directory being listed, and last
  // the PATHs.
  Stretch* first_ = nullptr;
  Stretch* last_ = nullptr;
  // Every stretch before this one is a directory being listed: the search
  // for a task starts here, not to visit each of them, each in a cache
  // line another worker wrote. Null: all are.
  Stretch* ready_from_ = nullptr;
  Stretch* paths_ = nullptr;  // the PATHs' stretch, until all are handed out
  std::size_t in_flight_ = 0;
  std::size_t opening_ = 0;  // tasks out that open a file or a directory
  // Tasks out, workers among them waiting for their turn and waiting for
  // memory, and tasks over so far.
  std::size_t busy_ = 0;
  std::size_t waiting_turn_ = 0;
  std::size_t short_ = 0;
  std::uint64_t tasks_over_ = 0;
  Condition room_;  // workers short of memory wait here
  bool held_back_ = false;  // the last find_task() found one held back
  bool reading_paths_ = false;
  bool paths_ended_ = false;

  // Taken by listers without the lock: in a line of its own, not to take
  // the fields beside it from the worker holding the lock.
  alignas(64) std::atomic<std::uint64_t> next_id_ = 1;
  // The PATHs the head has not left, in batches as they were read.
  struct PathBatch;
  alignas(64) PathBatch* first_batch_ = nullptr;
  PathBatch* last_batch_ = nullptr;
  Node* last_path_ = nullptr;
  std::vector<PathSource::Path> read_;
  Stretch paths_stretch_;

  // Directories kept open for their entries, and those let go, to close
  // once the lock is given up.
  std::vector<Node*> kept_;
  static constexpr std::size_t kClosingAtOnce = 16;
  Directory closing_[kClosingAtOnce];
  std::size_t closing_count_ = 0;

  // The head: the first node whose output has not gone out; null before
  // the first PATH, while it waits for the next, and at the end. Changed
  // under the lock; read without it by the node's own worker.
  // Alone in its cache line: each worker reads it as it holds its lines,
  // and the lock's line changes hands all the time.
  alignas(64) std::atomic<Node*> head_ = nullptr;

  // Written by whoever holds the head.
  alignas(64) bool faults_ = false;
  bool failures_ = false;
  RunCounts counts_;
  std::uint64_t failures_told_ = 0;
  std::string name_;
  std::vector<Node*> passing_;
  // The files whose output went out, for those taken once a run.
  std::set<std::pair<std::uint64_t, std::uint64_t>> files_out_;
};

}  // namespace osklet_files
