/*
 * Turns the command line's arguments or the names of a list into Path entries, a batch for each
 * call of next(). Whether list_ is null decides which of the two is read. An entry that cannot be
 * used is still added, as a failed one in its own place, so the output keeps the order of the
 * input. The position is kept between calls, and the caller stops at the first false: with no
 * arguments, another call would add the current directory again.
 */
#include "osklet-files/path_source.h"

#include <utility>

#include "common/wtf8.h"
#include "osklet-files/file_source.h"
#include "osklet-files/wildcard.h"

namespace osklet_files {

// Only the span is kept, so the array behind it must outlive the calls of next().
PathSource::PathSource(std::span<const std::string_view> paths)
    : paths_(paths) {}

PathSource::PathSource(NameList& list, std::string_view list_name)
    : list_(&list),
      list_is_standard_input_(list_name == "-"),
      list_name_(list_name) {}

void PathSource::add(std::vector<Path>& into, std::string name) {
  Path& path = into.emplace_back();
  if (name == "-") {
    if (list_is_standard_input_) {
      path.kind = Path::Kind::failed;
      path.failure.kind = Failure::Kind::text;
      path.failure.text = kListOnStandardInput;
    } else {
      path.kind = Path::Kind::standard_input;
    }
  }
  // Moved last, since the test for "-" above still reads it; a refused "-" keeps its name too.
  path.name = std::move(name);
}

void PathSource::add_failed(std::vector<Path>& into, std::string name,
                            std::string_view reason, int error) {
  Path& path = into.emplace_back();
  path.kind = Path::Kind::failed;
  path.name = std::move(name);
  // An error of 0 means that `reason` alone tells the failure; otherwise `reason` may go along
  // with the error, as kNulEnded does.
  path.failure.kind = error != 0 ? Failure::Kind::error : Failure::Kind::text;
  path.failure.error = error;
  path.failure.text = reason;
}

void PathSource::add_argument(std::vector<Path>& into,
                              const std::string& path) {
  // The current directory is no PATH at all: "" names nothing.
  if (path.empty()) {
    add_failed(into, path, {}, FileSource::missing_error());
    return;
  }
#if defined(_WIN32)
  // cmd leaves wildcards to the program: a PATH that names no file but
  // has one in its last name stands for its matches.
  if (kExpandsWildcards && has_wildcard(path) && !names_a_file(path)) {
    std::vector<std::string> names;
    const int error = matching_names(path, names);
    std::vector<std::string> matches = expansion(path, std::move(names));
    if (matches.empty())
      add_failed(into, path, error == 0 ? kNoMatch : std::string_view(),
                 error);
    for (std::string& match : matches)
      add(into, std::move(match));
    return;
  }
#endif
  add(into, path);
}

Failure PathSource::list_failure(int error) const {
  Failure failure;
  failure.kind = Failure::Kind::list_error;
  failure.error = error;
  failure.text = list_name_;
  return failure;
}

bool PathSource::next(std::vector<Path>& into, std::size_t most) {
  if (list_ == nullptr) {
    if (paths_.empty()) {
      add(into, std::string());  // the current directory
      return false;
    }
    for (std::size_t n = 0; n < most && next_argument_ < paths_.size(); ++n) {
      add_argument(into, std::string(paths_[next_argument_]));
      // Stepped only once the argument is added: if adding it throws, the next call starts from
      // the same one.
      ++next_argument_;
    }
    // With 5 arguments and `most` 2, the calls end at 2, 4 and 5, and the third gives false.
    return next_argument_ < paths_.size();
  }
  // Names up to the end of what the list's last read brought: a list from
  // a pipe is checked as it comes, without waiting for more of it.
  std::string name;
  for (std::size_t n = 0; n < most; ++n) {
    switch (list_->next(name)) {
      case NameList::Next::name:
        // Counted before the name is looked at, so places start from 1: an empty third name is
        // told as number 3.
        ++names_read_;
        if (name.empty()) {
          Path& path = into.emplace_back();
          path.kind = Path::Kind::failed;
          path.failure.kind = Failure::Kind::empty_name;
          path.failure.number = names_read_;
          path.failure.text = list_name_;
        } else if (name.find('\n') != std::string::npos &&
                   FileSource::names_nothing(name)) {
          add_failed(into, std::move(name), kNulEnded,
                     FileSource::missing_error());
        } else {
          add(into, std::move(name));
        }
        break;
      case NameList::Next::not_utf8:
        ++names_read_;
        add_failed(into, unicode::escape_non_utf8(name), kNotUtf8);
        break;
      case NameList::Next::end:
        // Names added earlier in this call are still in `into`, so false does not mean an empty
        // batch.
        return false;
      case NameList::Next::error: {
        Path& path = into.emplace_back();
        path.kind = Path::Kind::failed;
        path.failure.kind = Failure::Kind::list_error;
        path.failure.error = list_->error();
        path.failure.text = list_name_;
        return false;
      }
    }
    // Asked after a name is taken, so a call waits for its first name but not for a second.
    if (!list_->holds_more())
      break;
  }
  // More may not follow: the end can show only at the next call, which then adds nothing.
  return true;
}

}  // namespace osklet_files
