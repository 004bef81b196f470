#include "osklet-files/node.h"

#include <cstring>

namespace osklet_files {

namespace {

// join() puts a separator after `path` before a name.
bool wants_separator(std::string_view path) {
  return !path.empty() && !is_separator(path.back()) && !is_bare_drive(path);
}

}  // namespace

std::string join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (wants_separator(path))
    path += kSeparator;
  path += name;
  return path;
}

void shown_name(const Node& node, std::string& into) {
  // Up the tree to the PATH, then filled in from the end: no recursion and
  // no list of levels, however deep the tree. Only the PATH's own text may
  // be empty or end in a separator; every name below it takes one.
  const Node* top = &node;
  std::size_t length = 0;
  for (; top->parent != nullptr; top = top->parent)
    length += 1 + top->name.size();
  const bool bare = !wants_separator(top->name);
  if (bare && length > 0)
    --length;
  length += top->name.size();
  into.resize(length);
  char* end = into.data() + length;
  for (const Node* at = &node; at != top; at = at->parent) {
    end -= at->name.size();
    std::memcpy(end, at->name.data(), at->name.size());
    if (at->parent != top || !bare)
      *--end = kSeparator;
  }
  std::memcpy(into.data(), top->name.data(), top->name.size());
}

void shown_name_pieces(const Node& node,
                       void (*piece)(void* context, std::string_view),
                       void* context) {
  std::size_t levels = 0;
  const Node* top = &node;
  for (; top->parent != nullptr; top = top->parent)
    ++levels;
  const bool bare = !wants_separator(top->name);
  piece(context, top->name);
  for (std::size_t i = levels; i-- > 0;) {
    const Node* at = &node;
    for (std::size_t k = 0; k < i; ++k)
      at = at->parent;
    if (at->parent != top || !bare)
      piece(context, std::string_view(&kSeparator, 1));
    piece(context, at->name);
  }
}

void NameCache::reserve(std::size_t length) {
  text_.reserve(length);
  levels_.reserve(64);
  missing_.reserve(64);
}

void NameCache::release() {
  levels_.clear();
  levels_.shrink_to_fit();
  missing_.clear();
  missing_.shrink_to_fit();
  text_.clear();
  text_.shrink_to_fit();
}

const std::string& NameCache::name_of(const Node& node) {
  // Up from the node to the deepest one whose name the text already holds.
  missing_.clear();
  const Node* at = &node;
  while (at != nullptr && !(at->depth < levels_.size() &&
                            levels_[at->depth].id == at->id)) {
    missing_.push_back(at);
    at = at->parent;
  }
  const std::size_t kept = at == nullptr ? 0 : at->depth + 1;
  levels_.resize(kept);
  text_.resize(kept == 0 ? 0 : levels_.back().end);
  for (std::size_t i = missing_.size(); i-- > 0;) {
    const Node& n = *missing_[i];
    if (n.parent != nullptr && wants_separator(text_))
      text_ += kSeparator;
    text_ += n.name;
    levels_.push_back({n.id, text_.size()});
  }
  return text_;
}

}  // namespace osklet_files
