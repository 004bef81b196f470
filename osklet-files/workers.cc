#include "osklet-files/workers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "osklet-files/unified_diff.h"
#include "osklet-files/whole_text.h"

namespace osklet_files {

namespace {

// For the count at the end: read by whoever writes the node out, once it
// is finished.
void counted(Node& node, const checker::DiagnosticOutput& out) {
  node.held.checked = true;
  node.held.faults = out.fault_count();
}

bool wanted(const Entry& entry) {
  if (entry.name.empty() || entry.name[0] == '.')
    return false;
  if (entry.kind == EntryKind::directory)
    return true;
  const std::size_t n = entry.name.size();
  return entry.kind == EntryKind::regular && n > 2 &&
         entry.name.compare(n - 2, 2, ".e") == 0;
}

}  // namespace

void Workers::run() {
  work(true);
  threads_.join();
}

void Workers::work(void* workers) {
  static_cast<Workers*>(workers)->work(false);
}

void Workers::start_another() {
  int started = started_.load(std::memory_order_relaxed);
  do {
    if (started >= jobs_)
      return;
  } while (!started_.compare_exchange_weak(started, started + 1,
                                           std::memory_order_relaxed));
  // Without another thread, those there are do the work.
  if (!threads_.start(work, this))
    no_more_workers();
}

void Workers::no_more_workers() {
  started_.store(jobs_, std::memory_order_relaxed);
}

// What a worker needs before its first task. Under a limit of the address
// space, a thread started late may get no memory at all (the C library
// makes no heap of its own for it): such a worker ends before it takes a
// task, and no other starts in its place.
bool Workers::ready(Own& own) {
  try {
    own.entries.reserve(64);
    own.names.reserve(1024);
    return own.reader.line() != nullptr && !own.reader.room().empty();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void Workers::work(bool first) {
  ChunkCache* chunks = nullptr;
  try {
    Locked held(chunks_lock_);
    chunks = &chunks_.emplace_back(walk_.pool());
  } catch (const std::bad_alloc&) {
    if (first)
      throw;  // nothing can be checked
    no_more_workers();
    return;
  }
  Own own(*chunks);
  if (!first && !ready(own)) {
    no_more_workers();
    return;
  }
  Walk::Task task;
  bool more = false;
  bool have = walk_.take(task, more);
  while (have) {
    if (more)
      start_another();
    own.has_next = false;
    switch (task.kind) {
      case Walk::Task::Kind::read_paths:
        walk_.read_paths();
        break;
      case Walk::Task::Kind::path:
        look_at_path(task, own);
        break;
      case Walk::Task::Kind::list:
        list_entry(task, own);
        break;
      case Walk::Task::Kind::check:
        check_entry(task, own);
        break;
      case Walk::Task::Kind::standard_input:
        check_standard_input(task, own);
        break;
    }
    // A check that ended handed on the next task where it could.
    if (own.has_next) {
      task = own.next;
      more = own.more;
    } else {
      have = walk_.take(task, more);
    }
  }
}

// Does `step`, which does a task up to the point where the walk is told of
// it, and may be done again. When memory runs short, no worker starts any
// more, the worker gives back what it keeps, and the step is tried again
// once another task has ended and given some back. With no other task
// running it is tried once more, with what the waiting workers gave back;
// false when that fails too, and the shortage stands.
template <typename Step>
bool Workers::attempt(const Walk::Task& task, Own& own, Step step) {
  struct Waiting {
    const Workers* workers;
    std::string_view name;
  } waiting{this, task.node->name};
  bool last = false;
  for (;;) {
    try {
      step();
      return true;
    } catch (const std::bad_alloc&) {
      no_more_workers();
      own.release();
      if (walk_.wait_for_room(
              [](void* context) {
                const Waiting& w = *static_cast<const Waiting*>(context);
                w.workers->tell_begin(WalkHooks::Step::room, w.name);
              },
              &waiting))
        continue;
      if (last)
        return false;
      last = true;
    }
  }
}

// The task fails for want of memory, as it would with a single worker.
void Workers::fail_for_memory(const Walk::Task& task, Own& own) {
  if (task.kind == Walk::Task::Kind::list) {
    own.entries.clear();
    Directory none;
    Walk::Task next;
    bool more = false;
    walk_.listed(task, own.entries, ENOMEM, none, next, more);
    return;
  }
  Failure failure;
  failure.kind = Failure::Kind::error;
  failure.error = ENOMEM;
  finish(task, failure, own);
}

void Workers::finish(const Walk::Task& task, const Failure& failure,
                     Own& own) {
  own.more = false;
  own.has_next = walk_.finished(task, failure, own.next, own.more);
}

void Workers::tell_begin(WalkHooks::Step step, std::string_view name) const {
  if (hooks_ != nullptr && hooks_->begin != nullptr)
    hooks_->begin(hooks_->context, step, name);
}

void Workers::tell_end(WalkHooks::Step step, std::string_view name) const {
  if (hooks_ != nullptr && hooks_->end != nullptr)
    hooks_->end(hooks_->context, step, name);
}

// A PATH: a file to check, or a directory to walk, by what it is once
// opened.
void Workers::look_at_path(const Walk::Task& task, Own& own) {
  Walk::Task next;
  bool more = false;
  bool descended = false;
  if (!attempt(task, own,
               [&] { descended = look_at_path_once(task, own, next, more); })) {
    fail_for_memory(task, own);
    return;
  }
  if (descended)
    go_on(next, more, own);
}

// The task the walk handed on as a listing ended: the next listing, in
// this loop however deep the tree; or a file, left to the loop of work().
void Workers::go_on(const Walk::Task& next, bool more, Own& own) {
  if (more)
    start_another();
  if (next.kind == Walk::Task::Kind::list) {
    list_entry(next, own);
    return;
  }
  own.next = next;
  own.more = false;
  own.has_next = true;
}

bool Workers::look_at_path_once(const Walk::Task& task, Own& own,
                                Walk::Task& next, bool& more) {
  const std::string& name = own.names.name_of(*task.node);
  FileSource file;
  Failure failure;
  int error = file.open_path(name, true);
  // A stream's names read it one after the other, as one worker would.
  if (error == 0 && file.is_stream()) {
    wait_for_turn(task, own);
    error = file.open_in_turn(name);
  }
  if (error != 0) {
    failure.kind = Failure::Kind::error;
    failure.error = error;
    finish(task, failure, own);
    return false;
  }
  if (filter_ != nullptr &&
      !filter_->take_path(*task.node, name, file.is_directory())) {
    finish(task, failure, own);
    return false;
  }
  if (!file.is_directory()) {
    check(task, file, name, own, {nullptr, {}, name});
    return false;
  }
  task.node->ino = file.ino();
  Directory directory;
  directory.take(file, name);
  return list(task, directory, name, own, next, more);
}

// Lists the directory of `task`, then the first subdirectory of each as the
// walk hands it on: down level after level, in a loop however deep the
// tree.
void Workers::list_entry(Walk::Task task, Own& own) {
  for (;;) {
    Walk::Task next;
    bool more = false;
    bool descended = false;
    if (!attempt(task, own,
                 [&] { descended = list_once(task, own, next, more); })) {
      fail_for_memory(task, own);
      return;
    }
    if (!descended)
      return;
    if (next.kind != Walk::Task::Kind::list) {
      go_on(next, more, own);
      return;
    }
    if (more)
      start_another();
    task = next;
  }
}

bool Workers::list_once(const Walk::Task& task, Own& own, Walk::Task& next,
                        bool& more) {
  const std::string& name = own.names.name_of(*task.node);
  Directory directory;
  int error = task.error;
  if (error == 0)
    error = directory.open(*task.directory, task.node->name, name);
  if (error != 0) {
    own.entries.clear();
    return walk_.listed(task, own.entries, error, directory, next, more);
  }
  return list(task, directory, name, own, next, more);
}

bool Workers::list(const Walk::Task& task, Directory& directory,
                   const std::string& name, Own& own, Walk::Task& next,
                   bool& more) {
  tell_begin(WalkHooks::Step::list, name);
  own.entries.clear();
  const int error = directory.list(own.entries);
  tell_end(WalkHooks::Step::list, name);
  if (filter_ != nullptr)
    filter_->filter(*task.node, directory, name, own.entries);
  else
    std::erase_if(own.entries, [](const Entry& e) { return !wanted(e); });
  std::sort(own.entries.begin(), own.entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return walk_.listed(task, own.entries, error, directory, next, more);
}

void Workers::check_entry(const Walk::Task& task, Own& own) {
  if (!attempt(task, own, [&] { check_entry_once(task, own); }))
    fail_for_memory(task, own);
}

void Workers::check_entry_once(const Walk::Task& task, Own& own) {
  const std::string& name = own.names.name_of(*task.node);
  if (filter_ != nullptr && filter_->lists_files()) {
    list_name(task, name, own);
    return;
  }
  FileSource file;
  int error = task.error;
  if (error == 0)
    error = file.open_entry(*task.directory, task.node->name, name);
  if (error != 0) {
    Failure failure;
    if (error == FileSource::kNoLongerRegular) {
      failure.kind = Failure::Kind::text;
      failure.text = FileSource::kNoLongerRegularText;
    } else {
      failure.kind = Failure::Kind::error;
      failure.error = error;
    }
    finish(task, failure, own);
    return;
  }
  check(task, file, name, own, {task.directory, task.node->name, name});
}

void Workers::check(const Walk::Task& task, FileSource& file,
                    const std::string& name, Own& own,
                    const FileTarget& target) {
  if (filter_ != nullptr && filter_->lists_files()) {
    list_name(task, name, own);
    return;
  }
  // Without a line buffer, the check is tried again once there is memory.
  if (own.reader.line() == nullptr)
    throw std::bad_alloc();
  tell_begin(WalkHooks::Step::check, name);
  ItemOutput out(walk_, *task.node, name, own.turn, own.chunks, style_);
  const Node* path = task.node;
  while (path->parent != nullptr)
    path = path->parent;
  Failure failure;
  try {
    if (mode_ == Mode::fix) {
      failure = fix(*task.node, file, target, out, own, path->id);
    } else if (mode_ == Mode::diff) {
      failure = diff(*task.node, file, name, out, own);
    } else {
      bool ctrl_z = false;
      failure = check_file(file, own.reader, out, ctrl_z, report_, false,
                           path->id, switches_);
    }
  } catch (const std::bad_alloc&) {
    failure = no_memory_for_check();
  }
  counted(*task.node, out);
  // One long file does not hold its memory for the rest of the run.
  if (own.text.capacity() > Reader::kKeptCapacity)
    std::string().swap(own.text);
  if (own.fixed.capacity() > Reader::kKeptCapacity)
    std::string().swap(own.fixed);
  tell_end(WalkHooks::Step::check, name);
  finish(task, failure, own);
}

namespace {

Failure read_failure(int error) {
  Failure failure;
  if (error == kNoMemory) {
    failure.kind = Failure::Kind::text;
    failure.text = kNoMemoryForText;
  } else {
    failure.kind = Failure::Kind::error;
    failure.error = error;
  }
  return failure;
}

Failure utf16_failure() {
  Failure failure;
  failure.kind = Failure::Kind::text;
  failure.text = kUtf16Text;
  return failure;
}

// What a file told as "not fixed" is told with.
constexpr std::string_view kNotRegular = "not a regular file: not fixed";
constexpr std::string_view kInputNotFixed =
    "standard input is fixed only as the one PATH of --fix";

}  // namespace

// --fix: the file's text fixed and written in its place, then checked as it
// now is, so that the faults left are told where they stand, in the lines
// or the report asked for.
Failure Workers::fix(Node& node, FileSource& file, const FileTarget& target,
                     ItemOutput& out, Own& own, std::uint64_t path) {
  FileFacts facts;
  if (const int error = file.facts(facts); error != 0)
    return read_failure(error);
  bool ctrl_z = false;
  if (!facts.regular) {
    // A FIFO or a device: checked as it comes, and not written.
    const Failure failure = check_file(file, own.reader, out, ctrl_z, report_,
                                       false, path, switches_);
    if (out.fault_count() > 0)
      node.held.note = kNotRegular;
    return failure;
  }
  bool first = false;
  const FileClaims::Key key = claims_.claim(facts, first);
  node.held.identified = true;
  node.held.device = key.first;
  node.held.inode = key.second;
  if (!first) {
    // Another name of the file came first, and has fixed it: this one
    // tells of it as it now is, in case it comes first in the order.
    FileSource again;
    const int error =
        target.directory != nullptr
            ? again.open_entry(*target.directory, std::string(target.name),
                               std::string(target.path))
            : again.open_path(std::string(target.path));
    if (error != 0)
      return read_failure(error);
    return check_file(again, own.reader, out, ctrl_z, report_, false, path,
                      switches_);
  }
  Failure written;
  std::string_view text;
  const int error = read_whole(file.source(), own.text, text);
  file.close();
  if (error != 0) {
    claims_.done(key);
    return read_failure(error);
  }
  std::string_view now = text;
  // The lines switches turn off are left as they are; the fix keeps every
  // line end and comment, so they are the same lines of the fixed text.
  checker::SwitchedLines switched;
  if (switches_)
    switched = switches_of(text);
  if (!begins_as_utf16(text)) {
    const checker::TextFix fixed =
        checker::fix_text(text, settings_, switched.ranges());
    if (!fixed.runs.empty()) {
      checker::fixed_text(text, fixed, own.fixed);
      Replacement replacement;
      ReplaceFailure failure = replacement.prepare(target, facts, own.fixed);
      if (!failure.failed()) {
        claims_.renamed(key, replacement.inode());
        failure = replacement.commit();
      }
      if (failure.failed()) {
        written.kind = Failure::Kind::not_written;
        written.error = failure.error;
        written.text = failure.text;
      } else {
        node.held.fixed = fixed.fixed;
        node.held.rewritten = true;
        now = own.fixed;
      }
    }
  }
  claims_.done(key);
  const Failure failure =
      check_text(now, own.reader, out, report_, path, &switched);
  return written.kind != Failure::Kind::none ? written : failure;
}

// --diff: the file's text read whole, and the diff of its fix.
Failure Workers::diff(Node& node, FileSource& file, const std::string& name,
                      ItemOutput& out, Own& own) {
  FileFacts facts;
  if (const int error = file.facts(facts); error != 0)
    return read_failure(error);
  if (facts.regular) {
    node.held.identified = true;
    node.held.device = facts.device;
    node.held.inode = facts.inode;
  }
  std::string_view text;
  if (const int error = read_whole(file.source(), own.text, text); error != 0)
    return read_failure(error);
  node.held.checked = true;
  if (begins_as_utf16(text))
    return utf16_failure();
  const checker::TextFix fixed = checker::fix_text(
      text, settings_,
      switches_ ? switches_of(text).ranges()
                : std::vector<checker::LineRange>());
  if (fixed.runs.empty())
    return {};
  // The faults it would fix make the status.
  out.count_faults(fixed.fixed);
  if (quiet_)
    return {};
  struct Put {
    ItemOutput& out;
    static void piece(void* context, std::string_view bytes) {
      ItemOutput& o = static_cast<Put*>(context)->out;
      // In pieces no larger than a chunk of held output.
      while (!bytes.empty()) {
        const std::string_view part = bytes.substr(0, 8192);
        bytes.remove_prefix(part.size());
        o.write_line(part.size(), make, &part);
      }
    }
    static char* make(char* into, const void* context) {
      const std::string_view& part =
          *static_cast<const std::string_view*>(context);
      part.copy(into, part.size());
      return into + part.size();
    }
  } put{out};
  unified_diff(name, text, fixed, Put::piece, &put);
  return {};
}

// The name of a file that would be checked, on a line of its own.
void Workers::list_name(const Walk::Task& task, const std::string& name,
                        Own& own) {
  ItemOutput out(walk_, *task.node, name, own.turn, own.chunks);
  out.write_line(
      name.size() + 1,
      [](char* into, const void* context) {
        const std::string& n = *static_cast<const std::string*>(context);
        std::memcpy(into, n.data(), n.size());
        into[n.size()] = '\n';
        return into + n.size() + 1;
      },
      &name);
  finish(task, Failure(), own);
}

// Once lines may have gone out, or a fixed file been written, a check is
// not done again: without the memory it needs, the file is told unchecked
// from there.
Failure Workers::no_memory_for_check() {
  Failure failure;
  failure.kind = Failure::Kind::text;
  failure.text = kNoMemoryForCheck;
  return failure;
}

void Workers::wait_for_turn(const Walk::Task& task, Own& own) {
  if (!walk_.at_head(*task.node))
    walk_.wait_for_turn(*task.node, own.turn);
}

// In its turn, as any stream: its "-"s, and other names of the same pipe
// or terminal, read it one after the other.
void Workers::check_standard_input(const Walk::Task& task, Own& own) {
  if (!attempt(task, own, [&] { check_standard_input_once(task, own); }))
    fail_for_memory(task, own);
}

void Workers::check_standard_input_once(const Walk::Task& task, Own& own) {
  if (filter_ != nullptr && filter_->lists_files()) {
    list_name(task, "-", own);
    return;
  }
  if (own.reader.line() == nullptr)
    throw std::bad_alloc();
  wait_for_turn(task, own);
  Failure failure;
  if (input_closed_) {
    failure.kind = Failure::Kind::error;
    failure.error = FileSource::closed_input_error();
  } else if (!input_ended_.load(std::memory_order_relaxed)) {
    FileSource file;
    file.use_standard_input();
    ItemOutput out(walk_, *task.node, "-", own.turn, own.chunks, style_);
    // The next to read it holds the head after this one.
    try {
      if (mode_ == Mode::fix) {
        failure.kind = Failure::Kind::text;
        failure.text = kInputNotFixed;
      } else if (mode_ == Mode::diff) {
        failure = diff(*task.node, file, "-", out, own);
        input_ended_.store(true, std::memory_order_relaxed);
      } else {
        bool ctrl_z = false;
        failure = check_file(file, own.reader, out, ctrl_z, report_, true,
                             task.node->id, switches_);
        input_ended_.store(ctrl_z, std::memory_order_relaxed);
      }
    } catch (const std::bad_alloc&) {
      failure = no_memory_for_check();
    }
    counted(*task.node, out);
  }
  finish(task, failure, own);
}

}  // namespace osklet_files
