// Wildcards in a PATH. cmd hands a program its command line as typed, *
// and ? included, and leaves their expansion to the program: on Windows
// osklet-files expands a PATH whose last name has one and that names no
// file (the system finds the matches: wildcard-win32.cc). What is pure is
// here: where the last name begins, and the PATHs the matches give.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace osklet_files {

// Whether the last name of `path` holds a * or a ?. Wildcards in the
// folders before it are never expanded.
bool has_wildcard(std::string_view path);

// The PATHs that the names matching the last name of `path` give, each
// the folder as the user wrote it and the name: in byte order of the
// names, without "." and "..", and without names that begin with "."
// unless the last name of `path` does, as a POSIX shell expands them.
std::vector<std::string> expansion(std::string_view path,
                                   std::vector<std::string> names);

// Where the walk expands them: the command lines of POSIX come expanded by
// the shell.
#if defined(_WIN32)
inline constexpr bool kExpandsWildcards = true;

// Whether `path` names a file or folder, a wildcard's characters taken as
// they are.
bool names_a_file(const std::string& path);

// The names in the folder of `path` that its last name matches, in no
// particular order: 0 (with no names when none matches), or the
// platform's error code.
int matching_names(const std::string& path, std::vector<std::string>& names);
#else
inline constexpr bool kExpandsWildcards = false;
#endif

}  // namespace osklet_files
