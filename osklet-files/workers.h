// The workers: each takes the first task free in the walk and does it,
// until none is left. The first is the calling thread; another starts
// whenever a task is free and no worker idle, up to the number of jobs, so
// that a run of a few files starts few threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "checker/layout_fix.h"
#include "osklet-files/file_check.h"
#include "osklet-files/file_claims.h"
#include "osklet-files/file_replace.h"
#include "osklet-files/item_output.h"
#include "osklet-files/options.h"
#include "osklet-files/report.h"
#include "osklet-files/threads.h"
#include "osklet-files/walk.h"
#include "osklet-files/walk_filter.h"

namespace osklet_files {

class ItemOutput;

// Test seams: a worker tells as it begins and as it ends the listing of a
// directory or the check of a file, named as shown; and as it begins to
// wait for memory, with the task it will try again named by the node's own
// name (its shown name may be what memory was short for).
struct WalkHooks {
  enum class Step { list, check, room };
  void (*begin)(void* context, Step step, std::string_view name) = nullptr;
  void (*end)(void* context, Step step, std::string_view name) = nullptr;
  void* context = nullptr;
};

class Workers {
 public:
  // `input_closed`: the process started with standard input closed, which
  // a "-" then reports. With `report`, the files' faults go to it as
  // entries.
  Workers(Walk& walk, int jobs, bool input_closed,
          const Report* report = nullptr, const WalkHooks* hooks = nullptr)
      : walk_(walk),
        jobs_(jobs),
        input_closed_(input_closed),
        report_(report),
        hooks_(hooks) {}

  // Which entries and PATHs the walk takes, by the ignore rules, and
  // whether the names are listed rather than checked. Without it: every
  // wanted entry and PATH, checked.
  void use(const WalkFilter& filter) { filter_ = &filter; }

  // What the files' faults become; plain lines unless told.
  void set_line_style(LineStyle style) { style_ = style; }
  // What is done with the files: checked unless told. `quiet`: a diff is
  // not written, only its being there told by the status.
  void set_mode(Mode mode, checker::FixSettings settings, bool quiet) {
    mode_ = mode;
    settings_ = settings;
    quiet_ = quiet;
  }
  // Whether the switches in the files' comments turn lines off.
  void set_switches(bool on) { switches_ = on; }

  // Does every task; returns when all workers have ended.
  void run();

 private:
  // What a worker keeps from task to task.
  struct Own {
    explicit Own(ChunkCache& chunks_) : chunks(chunks_) {}
    ChunkCache& chunks;
    Reader reader;
    Condition turn;
    NameCache names;
    std::vector<Entry> entries;
    // A file's text read whole, and its fixed copy, for --fix and --diff.
    std::string text;
    std::string fixed;
    // The next task, when the walk handed it on as the last one ended.
    Walk::Task next;
    bool has_next = false;
    bool more = false;

    // Gives back what it keeps from task to task, made again as needed.
    void release() {
      chunks.release();
      reader.release();
      names.release();
      std::string().swap(text);
      std::string().swap(fixed);
      entries.clear();
      entries.shrink_to_fit();
    }
  };

  static void work(void* workers);
  // `first`: the calling thread, which works whatever memory is left.
  void work(bool first);
  bool ready(Own& own);
  void no_more_workers();
  template <typename Step>
  bool attempt(const Walk::Task& task, Own& own, Step step);
  void fail_for_memory(const Walk::Task& task, Own& own);
  void start_another();
  void look_at_path(const Walk::Task& task, Own& own);
  bool look_at_path_once(const Walk::Task& task, Own& own, Walk::Task& next,
                         bool& more);
  bool list(const Walk::Task& task, Directory& directory,
            const std::string& name, Own& own, Walk::Task& next, bool& more);
  bool list_once(const Walk::Task& task, Own& own, Walk::Task& next,
                 bool& more);
  void list_entry(Walk::Task task, Own& own);
  void go_on(const Walk::Task& next, bool more, Own& own);
  void check_entry(const Walk::Task& task, Own& own);
  void check_entry_once(const Walk::Task& task, Own& own);
  void check(const Walk::Task& task, FileSource& file,
             const std::string& name, Own& own, const FileTarget& target);
  Failure fix(Node& node, FileSource& file, const FileTarget& target,
              ItemOutput& out, Own& own, std::uint64_t path);
  Failure diff(Node& node, FileSource& file, const std::string& name,
               ItemOutput& out, Own& own);
  void check_standard_input(const Walk::Task& task, Own& own);
  void check_standard_input_once(const Walk::Task& task, Own& own);
  void list_name(const Walk::Task& task, const std::string& name, Own& own);
  void wait_for_turn(const Walk::Task& task, Own& own);
  static Failure no_memory_for_check();
  void finish(const Walk::Task& task, const Failure& failure, Own& own);
  void tell_begin(WalkHooks::Step step, std::string_view name) const;
  void tell_end(WalkHooks::Step step, std::string_view name) const;

  Walk& walk_;
  const int jobs_;
  const bool input_closed_;
  const Report* const report_;
  const WalkHooks* const hooks_;
  const WalkFilter* filter_ = nullptr;
  LineStyle style_ = LineStyle::plain;
  Mode mode_ = Mode::check;
  checker::FixSettings settings_;
  bool quiet_ = false;
  FileClaims claims_;
  bool switches_ = false;
  ThreadGroup threads_;
  std::atomic<int> started_ = 1;
  // Each worker's chunks, kept until every thread has ended: the last of
  // them come back after their worker's end.
  Mutex chunks_lock_;
  std::deque<ChunkCache> chunks_;

  // A Ctrl-Z ends standard input for the whole run.
  std::atomic<bool> input_ended_ = false;
};

}  // namespace osklet_files
