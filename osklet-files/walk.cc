#include "osklet-files/walk.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <new>
#include <utility>

#include "common/frame.h"

namespace osklet_files {

namespace {

// PATHs read in one go: enough that reading them is rare, few enough that
// a long command line costs no memory of note.
constexpr std::size_t kPathsAtOnce = 256;

// Nodes the head writes out together.
constexpr std::size_t kMostAtOnce = 64;

}  // namespace

void WalkStretchesDeleter::operator()(WalkStretch* stretches) const {
  delete[] stretches;
}

struct Walk::PathBatch {
  explicit PathBatch(std::size_t n)
      : nodes(new Node[n]), places(new Stretch[n]), count(n) {}
  std::unique_ptr<Node[]> nodes;
  std::unique_ptr<Stretch[]> places;
  std::size_t count;
  std::size_t dropped = 0;
  PathBatch* next = nullptr;
};

// Holds the walk's lock for a scope. The idle workers the scope wakes are
// woken as it gives the lock up, so that none wakes only to find it held,
// and no system call to wake one is made under it.
class Walk::Held {
 public:
  explicit Held(Walk& walk) : walk_(walk) { walk_.lock_.lock(); }
  ~Held() {
    const std::size_t n =
        walk_.wake_all_ ? 0 : std::min(walk_.to_wake_, walk_.idle_);
    const bool all = walk_.wake_all_;
    walk_.to_wake_ = 0;
    walk_.wake_all_ = false;
    Directory closing[kClosingAtOnce];
    const std::size_t closes = walk_.closing_count_;
    for (std::size_t i = 0; i < closes; ++i)
      closing[i] = std::move(walk_.closing_[i]);
    walk_.closing_count_ = 0;
    walk_.lock_.unlock();
    for (std::size_t i = 0; i < closes; ++i)
      closing[i].close();
    if (all)
      walk_.work_.notify_all();
    for (std::size_t i = 0; i < n; ++i)
      walk_.work_.notify_one();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  Walk& walk_;
};

Walk::Walk(PathSource& paths, StandardOutput& out, const WalkLimits& limits,
           Report* report)
    : paths_source_(paths),
      out_(out),
      report_(report),
      limits_(limits),
      pool_(limits.chunk_size, limits.most_held),
      item_most_chunks_(std::max<std::size_t>(
          1, limits.item_most_held / limits.chunk_size)) {
  paths_ = &paths_stretch_;
  first_ = last_ = ready_from_ = paths_;
  // Made now, so that nothing grows while the lock is held: the
  // directories kept open reach twice their number and one for each task
  // beyond (keep()), the head passes at most kMostAtOnce at once.
  kept_.reserve(2 * limits.directories_kept_open +
                std::min<std::size_t>(limits.tasks_at_once, 1024) + 8);
  passing_.reserve(kMostAtOnce);
  read_.reserve(kPathsAtOnce + 1);
}

Walk::~Walk() {
  while (first_ != nullptr)
    remove(first_);
  while (first_batch_ != nullptr) {
    PathBatch* const next = first_batch_->next;
    delete first_batch_;
    first_batch_ = next;
  }
}

bool Walk::take(Task& task, bool& more) {
  // A worker without a task looks out for one for a few tens of
  // microseconds before it sleeps: in a deep, narrow tree, new tasks come
  // one or two at a time, and a worker put to sleep and woken for each
  // took more time than the tasks (a tenth of a millisecond a level on
  // bench/run's chain of folders). Two at a time at most: more would take
  // the processors of those with work, when there are many more workers
  // than processors.
  constexpr auto kLookOut = std::chrono::microseconds(50);
  constexpr std::size_t kMostLookingOut = 2;
  bool looked_out = false;
  for (;;) {
    std::uint64_t added;
    {
      Held held(*this);
      if (find_task(task)) {
        more = no_worker_free() && has_free_task();
        return true;
      }
      if (first_ == nullptr)
        return false;
      // Held back until the head moves: that takes longer than looking
      // out, and the looking out would take a processor from the head.
      if (looked_out || held_back_ ||
          looking_out_.load(std::memory_order_relaxed) >= kMostLookingOut) {
        ++idle_;
        work_.wait(lock_);
        --idle_;
        looked_out = false;
        continue;
      }
      added = tasks_added_.load(std::memory_order_relaxed);
      looking_out_.fetch_add(1, std::memory_order_relaxed);
    }
    const auto until = std::chrono::steady_clock::now() + kLookOut;
    while (tasks_added_.load(std::memory_order_relaxed) == added &&
           !ended_.load(std::memory_order_relaxed) &&
           std::chrono::steady_clock::now() < until) {
    }
    looking_out_.fetch_sub(1, std::memory_order_relaxed);
    looked_out = tasks_added_.load(std::memory_order_relaxed) == added;
  }
}

bool Walk::find_task(Task& task) {
  held_back_ = false;
  for (Stretch* s = ready_from_; s != nullptr;) {
    Stretch* const after = s->after;
    if (s->pending) {
      if (s == ready_from_)
        ready_from_ = after;
      s = after;
      continue;
    }
    // A PATH that failed as it was read has nothing for a worker to do.
    while (s->next != s->end && s->next->done)
      s->next = s->next->next;
    if (s->next == s->end) {
      // Only the PATHs' stretch waits, empty, for more.
      if (!paths_ended_ && !reading_paths_) {
        reading_paths_ = true;
        ++busy_;
        task = Task();
        return true;
      }
      if (paths_ended_ && !reading_paths_)
        remove(s);
      s = after;
      continue;
    }
    // Not too far ahead of the head, unless it is the head itself, nor a
    // file while the output held is near its bound, nor one that opens
    // while as many as may be are open.
    if (s->next != head_.load(std::memory_order_relaxed) &&
        (in_flight_ >= limits_.most_ahead ||
         (!pool_.has_room() && (s->next->kind == Node::Kind::file ||
                                s->next->kind == Node::Kind::path)) ||
         (opens(s->next->kind) && opening_ >= limits_.tasks_at_once))) {
      held_back_ = true;
      return false;
    }
    // Nor one whose directory is let go and far from any open one, before
    // its turn: opened again from the top for each such entry, a deep tree
    // took the square of its depth.
    if (s->next != head_.load(std::memory_order_relaxed) &&
        opens_far(*s->next)) {
      s = after;
      continue;
    }
    issue(s, task);
    return true;
  }
  return false;
}

// Hands out the next node of `s`.
void Walk::issue(Stretch* s, Task& task) {
  Node* const n = s->next;
  s->next = n->next;
  n->issued = true;
  ++in_flight_;
  ++busy_;
  if (opens(n->kind))
    ++opening_;
  task = Task();
  task.node = n;
  switch (n->kind) {
    case Node::Kind::file:
      task.kind = Task::Kind::check;
      break;
    case Node::Kind::directory:
      task.kind = Task::Kind::list;
      break;
    case Node::Kind::path:
      task.kind = Task::Kind::path;
      break;
    case Node::Kind::standard_input:
      task.kind = Task::Kind::standard_input;
      break;
    case Node::Kind::failed:
      break;
  }
  if (n->parent != nullptr) {
    Node& d = *n->parent;
    if (!d.directory.is_open())
      task.error = reopen(d);
    if (task.error == 0)
      task.directory = &d.directory;
    ++d.entries_running;
  }
  // A directory's entries, and a PATH's if it is one, come before the rest
  // of this stretch.
  const bool sub =
      n->kind == Node::Kind::directory || n->kind == Node::Kind::path;
  if (sub)
    task.place = insert_before(s, n->place, n);
  Node* const later = s->soon && (sub || s->next == s->end) ? s->directory
                                                             : nullptr;
  if (later != nullptr)
    s->soon = false;
  if (s->next == s->end && (s != paths_ || (paths_ended_ && !reading_paths_)))
    remove(s);
  if (later != nullptr && --later->soon == 0)
    unuse(*later, 0);
}

// Under the lock: whether no stretch before `at` has a node to hand out.
bool Walk::nothing_free_before(const Stretch* at) const {
  for (const Stretch* s = ready_from_; s != at && s != nullptr; s = s->after)
    if (!s->pending && s->next != s->end)
      return false;
  return true;
}

bool Walk::opens(Node::Kind kind) {
  return kind == Node::Kind::file || kind == Node::Kind::directory ||
         kind == Node::Kind::path;
}

// Under the lock: a task is over. One that opened makes room for another,
// and a worker short of memory may find some again.
void Walk::task_over(const Task& task) {
  --busy_;
  ++tasks_over_;
  if (short_ > 0)
    room_.notify_all();
  if (task.kind == Task::Kind::check || task.kind == Task::Kind::list ||
      task.kind == Task::Kind::path) {
    if (opening_-- == limits_.tasks_at_once)
      wake(1);
  }
}

bool Walk::wait_for_room(void (*waiting)(void*), void* context) {
  Held held(*this);
  const std::uint64_t over = tasks_over_;
  ++short_;
  // The others doing a task: not those waiting for their turn or for
  // memory, which give none back until something else ends.
  const auto others = [this] { return busy_ - waiting_turn_ - short_; };
  const bool wait = others() > 0;
  if (wait && waiting != nullptr)
    waiting(context);
  while (wait && tasks_over_ == over && others() > 0)
    room_.wait(lock_);
  --short_;
  return wait;
}

// Whether the directory of `node` is let go and more than a few levels
// from one open above it or from an open entry of it.
bool Walk::opens_far(const Node& node) const {
  constexpr std::uint32_t kFar = 8;
  const Node* const d = node.parent;
  if (kOpensByPath || d == nullptr || d->directory.is_open() ||
      (d->open_child != nullptr && d->open_child->directory.is_open()))
    return false;
  const Node* above = d->parent;
  for (std::uint32_t levels = 1; above != nullptr; above = above->parent) {
    if (above->directory.is_open())
      return false;
    if (++levels > kFar)
      return true;
  }
  return false;  // opened from its PATH, no further than kFar
}

bool Walk::has_free_task() const {
  for (const Stretch* s = ready_from_; s != nullptr; s = s->after) {
    if (s->pending)
      continue;
    if (s->next != s->end || (!paths_ended_ && !reading_paths_))
      return in_flight_ < limits_.most_ahead &&
             opening_ < limits_.tasks_at_once;
  }
  return false;
}

Walk::Stretch* Walk::insert_before(Stretch* at, Stretch* s,
                                   Node* directory) {
  *s = Stretch();
  s->directory = directory;
  s->pending = true;
  s->after = at;
  s->before = at->before;
  (s->before != nullptr ? s->before->after : first_) = s;
  at->before = s;
  return s;
}

void Walk::remove(Stretch* s) {
  if (s == ready_from_)
    ready_from_ = s->after;
  (s->before != nullptr ? s->before->after : first_) = s->after;
  (s->after != nullptr ? s->after->before : last_) = s->before;
  if (s == paths_)
    paths_ = nullptr;
  // The last one gone: no task will come, and the idle workers end.
  if (first_ == nullptr) {
    wake_all_ = true;
    ended_.store(true, std::memory_order_relaxed);
  }
}

// Under the lock: `s`, in the list, is no longer pending. The search
// starts at it if nothing before it is free; where that is not seen in a
// few steps back, from the first stretch.
void Walk::became_ready(Stretch* s) {
  constexpr int kSteps = 4;
  if (s == ready_from_)
    return;
  const Stretch* p = s->before;
  for (int i = 0; p != nullptr && i < kSteps; p = p->before, ++i)
    if (p == ready_from_)
      return;
  ready_from_ = p == nullptr ? s : first_;
}

// Under the lock: `tasks` came, for the workers looking out and, beyond
// them, for those asleep.
void Walk::wake(std::size_t tasks) {
  tasks_added_.fetch_add(1, std::memory_order_relaxed);
  const std::size_t looking =
      looking_out_.load(std::memory_order_relaxed);
  if (tasks > looking)
    to_wake_ += tasks - looking;
}

bool Walk::no_worker_free() const {
  return idle_ == 0 && looking_out_.load(std::memory_order_relaxed) == 0;
}

void Walk::read_paths() {
  // Names a list gave cannot be read again: without memory for the next,
  // the list ends there, told as failed. Nor can the run go on without
  // memory for the nodes of the PATHs read.
  read_.clear();
  bool more = false;
  for (bool read = false; !read;) {
    try {
      more = paths_source_.next(read_, kPathsAtOnce);
      read = true;
    } catch (const std::bad_alloc&) {
      if (paths_source_.reads_again()) {
        if (!wait_for_room(nullptr, nullptr))
          out_of_memory();
        continue;
      }
      PathSource::Path& failed = read_.emplace_back();
      failed.kind = PathSource::Path::Kind::failed;
      failed.failure = paths_source_.list_failure(ENOMEM);
      read = true;
    }
  }
  PathBatch* batch = nullptr;
  while (!read_.empty() && batch == nullptr) {
    try {
      batch = new PathBatch(read_.size());
      for (std::size_t i = 0; i < read_.size(); ++i) {
        Node& n = batch->nodes[i];
        n.id = next_id_.fetch_add(1, std::memory_order_relaxed);
        n.place = &batch->places[i];
        if (report_ != nullptr)
          report_->path_named(n.id, read_[i].name);
      }
    } catch (const std::bad_alloc&) {
      delete batch;
      batch = nullptr;
      if (!wait_for_room(nullptr, nullptr))
        out_of_memory();
    }
  }
  Node* ready_head = nullptr;
  {
    Held held(*this);
    --busy_;
    ++tasks_over_;
    if (short_ > 0)
      room_.notify_all();
    Node* first = nullptr;
    for (std::size_t i = 0; i < read_.size(); ++i) {
      PathSource::Path& path = read_[i];
      Node& n = batch->nodes[i];
      n.name = std::move(path.name);
      switch (path.kind) {
        case PathSource::Path::Kind::path:
          break;
        case PathSource::Path::Kind::standard_input:
          n.kind = Node::Kind::standard_input;
          break;
        case PathSource::Path::Kind::failed:
          n.kind = Node::Kind::failed;
          n.held.failure = path.failure;
          n.done = true;
          break;
      }
      if (last_path_ != nullptr)
        last_path_->next = &n;
      last_path_ = &n;
      if (first == nullptr)
        first = &n;
    }
    if (batch != nullptr)
      (last_batch_ != nullptr ? last_batch_->next : first_batch_) = batch;
    if (batch != nullptr)
      last_batch_ = batch;
    if (first != nullptr && paths_ != nullptr && paths_->next == nullptr)
      paths_->next = first;
    if (first != nullptr && head_.load(std::memory_order_relaxed) == nullptr) {
      head_.store(first, std::memory_order_release);
      if (first->done)
        ready_head = first;
    }
    reading_paths_ = false;
    paths_ended_ = !more;
    if (paths_ended_ && paths_ != nullptr && paths_->next == nullptr)
      remove(paths_);
    wake(read_.size() + 1);
  }
  if (ready_head != nullptr)
    advance_from(ready_head);
}

// Not even a batch of PATHs fits, and nothing else runs to give memory
// back: the run cannot go on.
[[noreturn]] void Walk::out_of_memory() {
  out_.error_line({"osklet-files: ", frame::error_text(ENOMEM)});
  std::exit(2);
}

bool Walk::listed(const Task& task, std::vector<Entry>& entries, int error,
                  Directory& directory, Task& next, bool& more) {
  Node& d = *task.node;
  const std::size_t n = entries.size();
  // Made before the lock is taken, as is every stretch the entries take:
  // without memory for them, the worker's task can be done again.
  std::unique_ptr<Node[]> nodes;
  std::unique_ptr<Stretch[], WalkStretchesDeleter> places;
  std::size_t subdirs = 0;
  if (n > 0) {
    subdirs = static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) {
          return e.kind == EntryKind::directory;
        }));
    nodes.reset(new Node[n]);
    places.reset(new Stretch[subdirs + 1]);
    const std::uint64_t first_id =
        next_id_.fetch_add(n, std::memory_order_relaxed);
    for (std::size_t i = 0, sub = 0; i < n; ++i) {
      Node& e = nodes[i];
      e.id = first_id + i;
      e.kind = entries[i].kind == EntryKind::directory ? Node::Kind::directory
                                                       : Node::Kind::file;
      e.depth = d.depth + 1;
      e.parent = &d;
      e.next = i + 1 < n ? &nodes[i + 1] : nullptr;
      e.ino = entries[i].ino;
      if (e.kind == Node::Kind::directory)
        e.place = &places[sub++];
    }
    // Nothing above may fail once the names are taken.
    for (std::size_t i = 0; i < n; ++i)
      nodes[i].name = std::move(entries[i].name);
  }
  if (error != 0) {
    d.held.failure.kind = Failure::Kind::error;
    d.held.failure.error = error;
  }
  bool at_head;
  bool descended = false;
  Node* left = nullptr;
  {
    Held held(*this);
    task_over(task);
    d.kind = Node::Kind::directory;
    if (n > 0) {
      d.entries = std::move(nodes);
      d.places = std::move(places);
      d.entry_count = n;
      d.entries_left = n;
      d.subdirs_left = subdirs;
      Stretch* const place = task.place;
      place->pending = false;
      place->next = &d.entries[0];
      became_ready(place);
      if (directory.is_open() && keep(d, directory)) {
        place->soon = true;
        ++d.soon;
      }
      // The lister goes on with the first entry, a file or two before the
      // first subdirectory as well: handed to another worker, each woke
      // one for a few microseconds' work (four futex calls a file on a
      // tree of a class a folder). Past a few files, into the first
      // subdirectory: listing first spreads the work soonest.
      constexpr std::ptrdiff_t kFilesFirst = 2;
      Node* const sub = std::find_if(
          &d.entries[0], &d.entries[n],
          [](const Node& e) { return e.kind == Node::Kind::directory; });
      // A file only when it is the first task free: one checked ahead of
      // free ones may wait for its turn, and every worker waiting so would
      // leave the head's task to nobody.
      const bool files_first =
          sub - &d.entries[0] <= kFilesFirst && nothing_free_before(place);
      // Not while the directories kept open are as many as may be: each
      // one above with files left stays open for them.
      if (limits_.descend && (sub != &d.entries[n] || files_first) &&
          in_flight_ < limits_.most_ahead &&
          kept_.size() < limits_.directories_kept_open) {
        if (!files_first && sub != &d.entries[0]) {
          Stretch* const files =
              insert_before(place, &d.places[subdirs], nullptr);
          files->pending = false;
          became_ready(files);
          files->directory = &d;
          files->next = &d.entries[0];
          files->end = sub;
          files->soon = d.kept;
          d.soon += d.kept;
          place->next = sub;
        }
        issue(place, next);
        descended = true;
        more = no_worker_free() && has_free_task();
      }
      // Worth waking a worker for: a subdirectory, or a few files.
      const std::size_t files = n - subdirs;
      wake(subdirs + files / 4 - (descended && subdirs > 0 && !files_first));
    } else {
      remove(task.place);
      d.finished = true;
      if (d.parent != nullptr)
        --d.parent->subdirs_left;
    }
    entry_over(d);
    d.done = true;
    at_head = head_.load(std::memory_order_relaxed) == &d;
    if (at_head)
      left = pass_quiet(&d);
  }
  directory.close();
  if (left != nullptr)
    advance_from(left);
  return descended;
}

bool Walk::finished(const Task& task, const Failure& failure, Task& next,
                    bool& more) {
  Node& n = *task.node;
  n.held.failure = failure;
  bool given = false;
  Node* left = nullptr;
  {
    Held held(*this);
    task_over(task);
    if (task.place != nullptr)
      remove(task.place);  // a PATH that is no directory
    entry_over(n);
    n.done = true;
    // At the head, the nodes with nothing to write pass at once.
    if (head_.load(std::memory_order_relaxed) == &n)
      left = pass_quiet(&n);
    // The next task with the same hold of the lock, unless the head must
    // write first: one lock a file.
    if (left == nullptr && find_task(next)) {
      given = true;
      more = no_worker_free() && has_free_task();
    }
  }
  if (left != nullptr)
    advance_from(left);
  return given;
}

// Under the lock, the caller holding the head at `node`, which is done:
// passes the nodes from it on that have nothing to write but their counts
// (on a clean tree, all of them), each counted as write_held() counts it.
// The first that has something to write, or the first past kMostAtOnce,
// for advance_from(); or null once the head came to a node not done, or to
// the end.
Node* Walk::pass_quiet(Node* node) {
  // A few at a time, not to hold the lock long.
  for (std::size_t passed = 0;; ++passed) {
    const HeldOutput& h = node->held;
    // One whose file may have come before under another name is looked up
    // in a set that may grow: not under the lock.
    if (h.first != nullptr || h.failure.kind != Failure::Kind::none ||
        !h.note.empty() || node->passed_by != nullptr || h.identified ||
        passed == kMostAtOnce)
      return node;
    write_held(*node);
    Node* const next = pass(node);
    head_.store(next, std::memory_order_release);
    if (next == nullptr)
      return nullptr;
    if (!next->done) {
      if (next->waiter != nullptr)
        next->waiter->notify_one();
      return nullptr;
    }
    node = next;
  }
}

// An entry's task is over: its directory has one fewer to open from it.
void Walk::entry_over(Node& node) {
  if (node.parent == nullptr)
    return;
  --node.parent->entries_left;
  unuse(*node.parent);
}

bool Walk::keep(Node& d, Directory& open) {
  // Room was made for as many as the bounds below let be kept; should
  // more be, and no memory for them, this one is not kept.
  if (kept_.size() == kept_.capacity()) {
    try {
      kept_.reserve(kept_.capacity() + 64);
    } catch (const std::bad_alloc&) {
      open.close();
      return false;
    }
  }
  d.directory = std::move(open);
  d.kept = true;
  d.kept_at = static_cast<std::uint32_t>(kept_.size());
  kept_.push_back(&d);
  if (d.parent != nullptr)
    d.parent->open_child = &d;
  if (kept_.size() <= limits_.directories_kept_open)
    return true;
  // Too many: the shallowest that no worker is using goes, whose entries
  // come last, after those of the deeper ones; but not one whose entries
  // come soon, nor one that nothing would open again in one step (no
  // directory of its own left to climb back from, its parent let go).
  // Only when twice too many, any that no worker is using.
  Node* shallowest = nullptr;
  for (bool any : {false, true}) {
    if (any && kept_.size() <= 2 * limits_.directories_kept_open)
      break;
    for (Node* k : kept_)
      if (k != &d && k->entries_running == 0 && (any || may_let_go(*k)) &&
          (shallowest == nullptr || k->depth < shallowest->depth))
        shallowest = k;
    if (shallowest != nullptr)
      break;
  }
  if (shallowest != nullptr)
    let_go(*shallowest);
  return true;
}

// Neither its entries come soon, nor would nothing open it again in one
// step: a directory of its own is left to climb back from, or its parent
// is open.
bool Walk::may_let_go(const Node& d) {
  return d.soon == 0 &&
         (d.subdirs_left > 0 ||
          (d.parent != nullptr && d.parent->directory.is_open()));
}

void Walk::let_go(Node& d) {
  // Closed as the lock is given up: a directory a folder, on a tree of a
  // class a folder, closed under it took a tenth of the run.
  if (closing_count_ < kClosingAtOnce)
    closing_[closing_count_++] = std::move(d.directory);
  else
    d.directory.close();
  d.kept = false;
  if (d.parent != nullptr && d.parent->open_child == &d)
    d.parent->open_child = nullptr;
  Node* const last = kept_.back();
  kept_[d.kept_at] = last;
  last->kept_at = d.kept_at;
  kept_.pop_back();
}

// Opens `d` again, from the nearest directory above it that is still open,
// or from its PATH, and keeps those on the way that have entries left.
int Walk::reopen(Node& d) {
  // One step up from an entry still open: a deep tree whose shallower
  // directories were let go comes back up level by level.
  if (!kOpensByPath && d.open_child != nullptr &&
      d.open_child->directory.is_open()) {
    Directory open;
    if (open.open_above(d.open_child->directory, 1, d.ino) == 0) {
      ++d.entries_running;
      const bool kept = keep(d, open);
      --d.entries_running;
      return kept ? 0 : ENOMEM;
    }
  }
  // Down from the nearest one open above, or from the PATH; the levels
  // found again from `d` each time, so that nothing is made under the
  // lock however deep the tree.
  std::size_t levels = 1;
  Node* top = &d;
  for (; top->parent != nullptr && !top->parent->directory.is_open();
       top = top->parent)
    ++levels;
  // Each directory on the way counts as in use, so that it stays open,
  // until the next one is opened from it.
  Node* above = top->parent;
  if (above != nullptr)
    ++above->entries_running;
  for (std::size_t i = levels; i-- > 0;) {
    Node* at = &d;
    for (std::size_t k = 0; k < i; ++k)
      at = at->parent;
    Directory open;
    int error = 0;
    try {
      if (above == nullptr) {
        error = open.open(at->name);
      } else {
        std::string path;  // only where directories open by their path
        if (kOpensByPath)
          shown_name(*at, path);
        error = open.open(above->directory, at->name, path);
      }
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
    if (above != nullptr)
      unuse(*above);
    if (error != 0)
      return error;
    ++at->entries_running;
    if (!keep(*at, open)) {
      unuse(*at);
      return ENOMEM;
    }
    above = at;
  }
  --d.entries_running;
  return 0;
}

void Walk::unuse(Node& d, std::size_t uses) {
  d.entries_running -= uses;
  if (d.entries_left > 0 || d.entries_running > 0 || d.soon > 0)
    return;
  // Finished, or opened again on the way to a directory below it.
  if (!d.finished) {
    d.finished = true;
    if (d.parent != nullptr)
      --d.parent->subdirs_left;
    if (d.kept) {
      // In use until the directory above that has entries left is open
      // from it.
      ++d.entries_running;
      climb(d);
      --d.entries_running;
    }
  }
  if (d.kept)
    let_go(d);
}

// Before `d`, done with, is let go: the nearest directory above it with
// entries left, if it was let go, opens again from it in one call rather
// than from the top when their turn comes. Each level is climbed once.
void Walk::climb(Node& d) {
  if (kOpensByPath)
    return;
  Node* p = d.parent;
  std::size_t levels = 1;
  for (; p != nullptr && p->entries_left == 0; p = p->parent)
    ++levels;
  if (p == nullptr || p->directory.is_open() || p->ino == 0)
    return;
  Directory open;
  if (open.open_above(d.directory, levels, p->ino) != 0)
    return;
  ++p->entries_running;
  keep(*p, open);
  --p->entries_running;
}

void Walk::wait_for_turn(Node& node, Condition& turn) {
  Held held(*this);
  node.waiter = &turn;
  // One fewer doing a task, for a worker short of memory; and a worker
  // asleep goes on in its place if a task is free, which may be the one
  // the head waits for (not every task wakes one).
  ++waiting_turn_;
  if (short_ > 0)
    room_.notify_all();
  if (idle_ > 0 && has_free_task())
    work_.notify_one();
  while (head_.load(std::memory_order_relaxed) != &node)
    turn.wait(lock_);
  --waiting_turn_;
  node.waiter = nullptr;
}

// The caller holds the head, at `node`, which is done: writes it and every
// node after it that is done, then leaves the head at the first that is
// not. The nodes done one after another are written out together, with
// the lock held only to find them and to pass them.
void Walk::advance_from(Node* node) {
  for (;;) {
    passing_.clear();
    passing_.push_back(node);
    {
      Held held(*this);
      for (Node* n = peek(node); n != nullptr && n->done &&
                                 passing_.size() < kMostAtOnce;
           n = peek(n))
        passing_.push_back(n);
    }
    for (Node* n : passing_)
      write_held(*n);
    // Their chunks go back once written.
    out_.send();
    for (Node* n : passing_) {
      ChunkCache::give_back(n->held.first);
      n->held.first = n->held.last = nullptr;
      n->held.chunks = 0;
    }
    Held held(*this);
    Node* next = nullptr;
    for (Node* n : passing_)
      next = pass(n);
    head_.store(next, std::memory_order_release);
    // What went out made room for files to start. Woken one at a time as
    // room came, the workers held back took a file each and slept again,
    // the head making a wake-up for each: a fifth more time at 15 jobs on
    // a tree whose output outruns the pipe's reader.
    if (pool_.has_room_again())
      wake(passing_.size());
    if (next == nullptr)
      return;
    if (!next->done) {
      if (next->waiter != nullptr)
        next->waiter->notify_one();
      return;
    }
    node = next;
  }
}

// Under the lock: the node after `node` in the order, as pass() will find
// it, freeing nothing.
Node* Walk::peek(const Node* node) const {
  if (node->entry_count > 0)
    return &node->entries[0];
  for (;;) {
    if (node->next != nullptr || node->parent == nullptr)
      return node->next;
    node = node->parent;
  }
}

// Under the lock: the node after `node`, which the head leaves; frees what
// it leaves behind for good.
Node* Walk::pass(Node* node) {
  if (node->issued && in_flight_-- == limits_.most_ahead)
    wake(1);
  if (node->entry_count > 0)
    return &node->entries[0];
  for (;;) {
    Node* const next = node->next;
    Node* const parent = node->parent;
    if (parent == nullptr) {
      drop_path(node);
      return next;
    }
    if (next != nullptr)
      return next;
    // The last entry of `parent`: the head leaves the directory.
    parent->entries.reset();
    parent->places.reset();
    parent->entry_count = 0;
    node = parent;
  }
}

void Walk::drop_path(Node* node) {
  if (paths_ != nullptr && paths_->next == node)
    paths_->next = node->next;
  if (last_path_ == node)
    last_path_ = nullptr;
  // PATHs are left in their order: the first batch holds this one.
  PathBatch* const batch = first_batch_;
  if (++batch->dropped == batch->count) {
    first_batch_ = batch->next;
    if (first_batch_ == nullptr)
      last_batch_ = nullptr;
    delete batch;
  }
}

bool Walk::output_goes_out(Node& node) {
  HeldOutput& h = node.held;
  if (!h.identified)
    return true;
  if (!h.order_known) {
    h.order_known = true;
    h.repeated = !files_out_.insert({h.device, h.inode}).second;
  }
  return !h.repeated;
}

// Held by the head: what `node` held goes out, then its message. The chunks
// stay with the node until they are written.
void Walk::write_held(Node& node) {
  HeldOutput& h = node.held;
  counts_.fixed_faults += h.fixed;
  counts_.fixed_files += h.rewritten ? 1 : 0;
  if (output_goes_out(node)) {
    out_.write_chunks(h.first);
    if (h.faults > 0)
      faults_ = true;
    counts_.faults += h.faults;
    counts_.faulty_files += h.faults > 0 ? 1 : 0;
  }
  if (node.passed_by != nullptr)
    for (const std::string& line : *node.passed_by)
      out_.error_line({"osklet-files: ", line});
  const Failure& f = h.failure;
  if (!h.note.empty()) {
    shown_name(node, name_);
    out_.error_line({"osklet-files: ", name_, ": ", h.note});
  }
  if (f.kind == Failure::Kind::none) {
    counts_.files_checked += h.checked && !h.repeated ? 1 : 0;
    return;
  }
  ++counts_.failed;
  failures_ = true;
  // The name is made where the names made before leave room; without
  // memory for a longer one, the line goes out in pieces.
  bool named = true;
  try {
    shown_name(node, name_);
  } catch (const std::bad_alloc&) {
    named = false;
  }
  const bool names_list = f.kind == Failure::Kind::empty_name ||
                          f.kind == Failure::Kind::list_error;
  if (!named && !names_list) {
    write_failure_in_pieces(node);
    return;
  }
  // The current directory is shown as "."; a PATH given as "" as it is.
  const bool current =
      named && name_.empty() && node.kind != Node::Kind::failed;
  FailureMessage m;
  failure_message(f, current ? "." : std::string_view(name_), m);
  std::string_view line[1 + FailureMessage::kMostPieces] = {"osklet-files: "};
  std::copy(m.line, m.line + m.pieces, line + 1);
  out_.error_line(std::span<const std::string_view>(line, 1 + m.pieces));
  // A report that finds no memory for the failure's entry loses it alone.
  if (report_ != nullptr) {
    try {
      report_->failed(failures_told_++, m.subject, m.subject == "-",
                      std::string(m.reason));
    } catch (const std::bad_alloc&) {
    }
  }
}

// The failure of `node` without memory for its name: the name goes out
// piece by piece, as shown_name() would join it.
void Walk::write_failure_in_pieces(const Node& node) {
  FailureMessage m;
  failure_message(node.held.failure, {}, m);
  out_.error_piece("osklet-files: ", false);
  shown_name_pieces(
      node,
      [](void* out, std::string_view piece) {
        static_cast<StandardOutput*>(out)->error_piece(piece, false);
      },
      &out_);
  out_.error_piece(": ", false);
  out_.error_piece(m.reason, true);
}

}  // namespace osklet_files
