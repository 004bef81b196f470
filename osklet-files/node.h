// One place in the output order of a run: a PATH, or an entry met in a
// walk. The order is a tree: the PATHs in turn and, in the place of each
// directory, its wanted entries in byte order of their names. Nodes are
// made as the PATHs are read and the directories listed, and freed as the
// output leaves them behind (walk.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "osklet-files/directory.h"
#include "osklet-files/held_output.h"
#include "osklet-files/ignore_rules.h"
#include "osklet-files/threads.h"

namespace osklet_files {

// A stretch of the walk's order (walk.cc). A directory's come with its
// entries, so that the walk makes none while it holds its lock.
struct WalkStretch;
struct WalkStretchesDeleter {
  void operator()(WalkStretch* stretches) const;
};

struct Node {
  enum class Kind : std::uint8_t {
    path,            // a PATH not yet looked at
    file,            // met in a walk: a regular file
    directory,       // met in a walk, or a PATH found to be one
    standard_input,  // "-"
    failed,          // nothing to do but tell why
  };
  Kind kind = Kind::path;
  std::uint64_t id = 0;  // no two nodes of a run have the same
  bool issued = false;  // handed to a worker
  bool done = false;    // its own output is complete
  bool kept = false;    // its directory is among those kept open
  std::uint32_t kept_at = 0;  // where, in the walk's list of them
  std::uint32_t depth = 0;  // levels below its PATH
  Node* parent = nullptr;   // the directory it is an entry of; null: a PATH
  Node* next = nullptr;     // the next entry of its directory, or PATH
  std::string name;         // its name in its directory, or the PATH
  std::uint64_t ino = 0;    // a directory's serial number, where known
  HeldOutput held;
  Condition* waiter = nullptr;  // a worker waiting for the head to come

  // A directory, once listed: its entries, how many of them are not yet
  // finished and how many of those are with a worker, and the directory
  // itself, open while entries are left to open from it.
  std::unique_ptr<Node[]> entries;
  std::size_t entry_count = 0;
  std::size_t entries_left = 0;
  std::size_t entries_running = 0;
  // How many stretches of its entries come soon (walk.cc), which it stays
  // open for; how many of its entries are directories not yet finished
  // with, each of which opens it again from below at its end.
  std::size_t soon = 0;
  std::size_t subdirs_left = 0;
  bool finished = false;  // every entry over
  Directory directory;
  // The entry last kept open of those that are directories, from which
  // this one opens again in one step.
  Node* open_child = nullptr;
  // A directory or PATH: the stretch its entries take in the order; made
  // with it, by its directory's listing or the reading of the PATHs.
  WalkStretch* place = nullptr;
  // A listed directory: the places of its subdirectories, and one for the
  // files before the first of them.
  std::unique_ptr<WalkStretch[], WalkStretchesDeleter> places;
  // The ignore rules of its entries, for its subfolders' listings.
  std::unique_ptr<IgnoreRules> rules;
  // What a --list-files run tells of the entries it passed by, on standard
  // error as the output reaches the folder.
  std::unique_ptr<std::vector<std::string>> passed_by;
};

// A walk's name for an entry of the directory shown as `directory`: the
// two joined by the separator, unless `directory` ends in one or is empty
// (the current directory, whose names are shown bare) or, on Windows, is a
// bare drive ("D:", whose names are "D:name").
std::string join(std::string_view directory, std::string_view name);

// The name shown for `node`: its PATH and the names below it, joined as
// join() joins them. Shown names have no limit of length.
void shown_name(const Node& node, std::string& into);

// The pieces of the name shown for `node`, from its PATH down, each given
// to `piece` as it comes: the same name as shown_name() makes, made of no
// memory at all (each level found again from the node).
void shown_name_pieces(const Node& node,
                       void (*piece)(void* context, std::string_view),
                       void* context);

// Shown names, each made from the one before: a worker's tasks mostly
// follow one another in the tree, and deep in a tree a name is long. The
// name of a node whose directory's name was the last one's takes a copy of
// its own name only.
class NameCache {
 public:
  // The shown name of `node`, until the next call.
  const std::string& name_of(const Node& node);
  // Room for names of `length` bytes, made before it is needed; or none.
  void reserve(std::size_t length);
  void release();

 private:
  struct Level {
    std::uint64_t id;
    std::size_t end;  // where its name ends in text_
  };
  std::vector<Level> levels_;  // the nodes text_ names, by depth
  std::vector<const Node*> missing_;
  std::string text_;
};

}  // namespace osklet_files
