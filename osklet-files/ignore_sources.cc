/*
 * Finds and reads the ignore sources and turns them into the rules of a folder. A PATH goes
 * through path_folder() or path_file_excluded(), which find where its rules start and build them
 * folder by folder from there, keeping them in folders_. Folders met in the walk go through
 * below(), which looks for a nested repository, and listed_rules(), which adds the folder's own
 * files from its listing. lock_ guards folders_ and the excludes file named in the user's config,
 * which is read once; folder(), repository() and excludes_file_of() count on the caller holding
 * it.
 */
#include "osklet-files/ignore_sources.h"

#include <utility>

#include "osklet-files/ascii_case.h"
#include "osklet-files/file_source.h"
#include "osklet-files/git_config.h"
#include "osklet-files/node.h"

namespace osklet_files {

namespace {

constexpr std::string_view kGitIgnore = ".gitignore";
constexpr std::string_view kOskletIgnore = ".oskletignore";
constexpr std::string_view kGit = ".git";

// Appends to the text and does not clear it, so callers that reuse a string empty it first. On an
// error the part read so far stays in it.
int read_all(FileSource& file, std::string& text) {
  const checker::ByteSource source = file.source();
  char block[16 * 1024];
  for (;;) {
    const frame::ReadResult r = source.read(source.context, block,
                                            sizeof block);
    if (r.error != 0)
      return r.error;
    if (r.size == 0)
      return 0;
    text.append(block, r.size);
  }
}

bool is_absolute(std::string_view path) {
  if (!path.empty() && is_separator(path[0]))
    return true;
#if defined(_WIN32)
  // "C:\a" is absolute but "C:a" is not, hence the test of the third character.
  return path.size() >= 3 && path[1] == ':' && is_separator(path[2]);
#else
  return false;
#endif
}

// The folder a name is in, and the name: "" for a bare name.
std::size_t last_separator(std::string_view path) {
  for (std::size_t i = path.size(); i-- > 0;)
    if (is_separator(path[i]))
      return i;
  return std::string_view::npos;
}

// The first line of a small file, without its line end or trailing blanks.
std::string first_line(std::string text) {
  const std::size_t end = text.find('\n');
  if (end != std::string::npos)
    text.resize(end);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '\t'))
    text.pop_back();
  return text;
}

// `name` taken from the folder `from` unless it is absolute.
std::string from(const std::string& folder, const std::string& name) {
  return is_absolute(name) ? name : join(folder, name);
}

// Where names fold case, ".GitIgnore" is the file git opens as .gitignore.
const Entry* find_entry(const std::vector<Entry>& entries,
                        std::string_view name) {
  for (const Entry& e : entries)
    if (e.name.size() == name.size() && e.name[0] == '.' &&
        (kIgnoreFoldsCase ? same_ignoring_case(e.name, name)
                          : e.name == name))
      return &e;
  return nullptr;
}

}  // namespace

int read_text_file(const std::string& path, std::string& text) {
  FileSource file;
  if (const int error = file.open_path(path); error != 0)
    return error;
  if (file.is_directory())
    return -1;
  return read_all(file, text);
}

IgnoreSources::IgnoreSources(const std::vector<std::string_view>& excludes,
                             bool read_files, bool fold_case)
    : read_files_(read_files), fold_case_(fold_case) {
  for (std::string_view e : excludes)
    if (!e.empty())
      excludes_.emplace_back(e);
  // An empty current_ makes start_of() fall back to the PATH itself outside a work tree.
  if (!absolute_folder("", current_))
    current_.clear();
}

IgnoreSources::Start IgnoreSources::start_of(
    const std::string& absolute) const {
  std::string at = absolute;
  const std::size_t root = root_length(absolute);
  for (;;) {
    const PlaceKind git = place_kind(join(at, kGit), true);
    if (git == PlaceKind::folder || git == PlaceKind::file)
      return {at, git};
    const std::size_t cut = last_separator(at);
    if (at.size() <= root || cut == std::string::npos)
      break;
    at.resize(std::max(cut, root));
    if (cut < root)
      break;
  }
  // A common prefix is not enough: with /a/b as the current folder, /a/bc matches its 4 characters
  // but has a c where a separator must follow. A current folder that is a root already ends in its
  // separator, so nothing is asked of the next character.
  const bool in_current =
      !current_.empty() &&
      absolute.compare(0, current_.size(), current_) == 0 &&
      (absolute.size() == current_.size() ||
       current_.size() <= root_length(current_) ||
       is_separator(absolute[current_.size()]));
  return {in_current ? current_ : absolute, PlaceKind::none};
}

// Under the lock: the folder's rules, made from those of the folder above
// it, up to the start, each kept for the next PATH.
const IgnoreSources::Folder& IgnoreSources::folder(
    const std::string& absolute) {
  if (const auto found = folders_.find(absolute); found != folders_.end())
    return found->second;
  const Start start = start_of(absolute);
  std::vector<std::string> down;  // from `absolute` up, not yet kept
  const Folder* above = nullptr;
  // For /w/a/b with the start /w and nothing kept, this gathers /w/a/b, /w/a, /w; the loop after
  // it makes them from /w down, since a folder's rules need those of the one above. A folder
  // already kept ends the climb early.
  for (std::string at = absolute;;) {
    if (const auto found = folders_.find(at); found != folders_.end()) {
      above = &found->second;
      break;
    }
    down.push_back(at);
    const std::size_t root = root_length(at);
    if (at.size() <= start.folder.size() || at.size() <= root)
      break;
    at.resize(std::max(last_separator(at), root));
  }
  for (auto at = down.rbegin(); at != down.rend(); ++at) {
    const std::string& path = *at;
    // IgnoreRules has no public default constructor; these rules only fill the place until one of
    // the branches sets them.
    Folder made{IgnoreRules(excludes_, nullptr, fold_case_), false};
    if (above == nullptr) {
      const auto repo = repository(path, start.git);
      made.rules = IgnoreRules(excludes_, repo, fold_case_)
                       .with_files(files_of(path, repo != nullptr));
    } else {
      const std::string_view name =
          std::string_view(path).substr(last_separator(path) + 1);
      // The folder is judged by the rules of the one above, before its own files are read. The
      // mark passes down to everything below it, even where a deeper file would re-include a name.
      made.excluded = above->excluded || above->rules.excluded(name, true);
      made.rules = above->rules.below(name).with_files(
          files_of(path, above->rules.in_repository()));
    }
    // A std::map does not move its elements when others are added, so the pointer and the returned
    // reference stay good while the map grows.
    above = &folders_.emplace(path, std::move(made)).first->second;
  }
  return *above;
}

IgnoreRules IgnoreSources::path_folder(const std::string& path,
                                       bool& excluded) {
  excluded = false;
  std::string absolute;
  if (!absolute_folder(path, absolute))
    return IgnoreRules(excludes_, nullptr, fold_case_);
  Locked held(lock_);
  const Start start = start_of(absolute);
  // The start has nothing above it to exclude it. Its own ignore files are left to listed_rules(),
  // here as in the last return, or they would be added twice.
  if (absolute == start.folder)
    return IgnoreRules(excludes_, repository(absolute, start.git),
                       fold_case_);
  const std::size_t cut = last_separator(absolute);
  const std::string_view name = std::string_view(absolute).substr(cut + 1);
  // std::max keeps a root whole: for /a the cut is 0 and the root's length 1, so the folder above
  // is "/" and not an empty path.
  const Folder& above =
      folder(absolute.substr(0, std::max(cut, root_length(absolute))));
  excluded = above.excluded || above.rules.excluded(name, true);
  return above.rules.below(name);
}

bool IgnoreSources::path_file_excluded(const std::string& path) {
  const std::size_t cut = last_separator(path);
  const std::string name =
      cut == std::string::npos ? path : path.substr(cut + 1);
  // The separator stays on, so /a.e gives the folder "/"; a bare name gives an empty path, which
  // absolute_folder() takes as the current folder.
  std::string folder_path =
      cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  std::string absolute;
  if (!absolute_folder(folder_path, absolute))
    return false;
  Locked held(lock_);
  const Folder& f = folder(absolute);
  return f.excluded || f.rules.excluded(name, false);
}

IgnoreRules IgnoreSources::below(const IgnoreRules& parent,
                                 std::string_view name,
                                 const std::vector<Entry>& entries,
                                 const std::string& shown) {
  if (read_files_) {
    if (const Entry* git = find_entry(entries, kGit);
        git != nullptr && git->kind != EntryKind::other) {
      // repository() may read the user's config and store the name it finds, which is shared by
      // all calls, so the lock is held.
      Locked held(lock_);
      return parent.below(
          name, repository(shown, git->kind == EntryKind::directory
                                      ? PlaceKind::folder
                                      : PlaceKind::file));
    }
  }
  return parent.below(name);
}

IgnoreRules IgnoreSources::listed_rules(const IgnoreRules& before,
                                        const std::vector<Entry>& entries,
                                        const Directory& folder,
                                        const std::string& shown) {
  if (!read_files_)
    return before;
  IgnorePatterns patterns;
  // The order matters: the patterns of both files land in one list whose last match decides, so
  // "!a.e" in .oskletignore takes back an "a.e" of .gitignore.
  for (const std::string_view name : {kGitIgnore, kOskletIgnore}) {
    if (name == kGitIgnore && !before.in_repository())
      continue;
    const Entry* e = find_entry(entries, name);
    if (e == nullptr || e->kind != EntryKind::regular)
      continue;
    FileSource file;
    std::string text;
    if (file.open_entry(folder, std::string(name), join(shown, name)) != 0 ||
        read_all(file, text) != 0)
      continue;
    read_ignore_lines(text, patterns);
  }
  return patterns.empty() ? before : before.with_files(std::move(patterns));
}

IgnorePatterns IgnoreSources::files_of(const std::string& absolute,
                                       bool in_repository) {
  IgnorePatterns patterns;
  if (!read_files_)
    return patterns;
  for (const std::string_view name : {kGitIgnore, kOskletIgnore}) {
    if (name == kGitIgnore && !in_repository)
      continue;
    const std::string path = join(absolute, name);
    std::string text;
    // Not through a link, as in the walk.
    if (place_kind(path, false) == PlaceKind::file &&
        read_text_file(path, text) == 0)
      read_ignore_lines(text, patterns);
  }
  return patterns;
}

// Under the lock.
std::shared_ptr<const IgnoreRepository> IgnoreSources::repository(
    const std::string& top, PlaceKind git) {
  if (git == PlaceKind::none || !read_files_)
    return nullptr;
  std::string git_folder = join(top, kGit);
  if (git == PlaceKind::file) {
    // "gitdir: FOLDER", the folder taken from the work tree's top.
    std::string text;
    // The result is not looked at: when nothing was read, the line lacks the gitdir: head and
    // git_folder stays the path of .git itself.
    read_text_file(git_folder, text);
    const std::string line = first_line(std::move(text));
    constexpr std::string_view kHead = "gitdir:";
    if (line.compare(0, kHead.size(), kHead) == 0) {
      std::string named = line.substr(kHead.size());
      named.erase(0, named.find_first_not_of(" \t"));
      git_folder = from(top, named);
    }
  }
  // A linked work tree keeps its info/ and config in the common folder.
  std::string common = git_folder;
  std::string text;
  // If git_folder is /m/.git/worktrees/w and commondir holds ../.., the common folder is
  // /m/.git/worktrees/w/../.., that is /m/.git.
  if (read_text_file(join(git_folder, "commondir"), text) == 0) {
    const std::string named = first_line(std::move(text));
    if (!named.empty())
      common = from(git_folder, named);
  }
  auto r = std::make_shared<IgnoreRepository>();
  text.clear();
  if (read_text_file(join(join(common, "info"), "exclude"), text) == 0)
    read_ignore_lines(text, r->info_exclude);
  const std::string excludes_file = excludes_file_of(common, top);
  text.clear();
  if (!excludes_file.empty() && read_text_file(excludes_file, text) == 0)
    read_ignore_lines(text, r->excludes_file);
  return r;
}

std::string IgnoreSources::excludes_file_of(const std::string& git_common,
                                            const std::string& top) {
  const std::optional<std::string> home = home_folder();
  // Where git looks for the user's config and ignore files: an empty
  // XDG_CONFIG_HOME counts as unset.
  std::string config_home = environment_value("XDG_CONFIG_HOME").value_or("");
  if (config_home.empty() && home)
    config_home = join(*home, ".config");
  // The user's files are read for the first repository only; the repository's own config is read
  // on each call.
  if (!user_config_read_) {
    user_config_read_ = true;
    std::string text;
    if (!config_home.empty() &&
        read_text_file(join(join(config_home, "git"), "config"), text) == 0)
      user_excludes_file_ = config_excludes_file(text);
    text.clear();
    // Assigned only when a name is found, so a .gitconfig without one leaves the name from the
    // config read before it.
    if (home && read_text_file(join(*home, ".gitconfig"), text) == 0)
      if (auto v = config_excludes_file(text))
        user_excludes_file_ = std::move(v);
  }
  std::optional<std::string> name = user_excludes_file_;
  std::string text;
  if (read_text_file(join(git_common, "config"), text) == 0)
    if (auto v = config_excludes_file(text))
      name = std::move(v);
  // A name that is set but empty ends here: expanded() gives an empty path for it, and the default
  // ignore file is not tried.
  if (name)
    return expanded(*name, top);
  if (!config_home.empty())
    return join(join(config_home, "git"), "ignore");
  return {};
}

// "~" and "~/..." from the home folder; a relative name from the top.
std::string IgnoreSources::expanded(const std::string& name,
                                    const std::string& top) {
  if (name.empty())
    return {};
  if (name[0] == '~' && (name.size() == 1 || is_separator(name[1]))) {
    const std::optional<std::string> home = home_folder();
    if (!home)
      return {};
    // "~" and "~/" are the home folder itself; for "~/a" the first two characters are dropped and
    // "a" is joined to it.
    return name.size() <= 2 ? *home : join(*home, name.substr(2));
  }
  return from(top, name);
}

}  // namespace osklet_files
