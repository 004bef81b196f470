// What the ignore rules ask of the system: the user's folders from the
// environment, absolute folders, and whether a name is a folder or a
// file. One header; the platform half is ignore_places-posix.cc or
// ignore_places-win32.cc.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace osklet_files {

// An environment variable's value (UTF-8 on Windows); nothing when it is
// not set.
std::optional<std::string> environment_value(const char* name);

// The user's home folder for "~": HOME, and on Windows USERPROFILE when
// HOME is not set.
std::optional<std::string> home_folder();

// The absolute form of the folder `path` names ("": the current one), its
// names between the separators, links resolved where the system does:
// false when it cannot be had.
bool absolute_folder(const std::string& path, std::string& absolute);

// The length of the root of an absolute folder ("/", "C:\",
// "\\server\share\"): a walk up stops there.
std::size_t root_length(const std::string& absolute);

enum class PlaceKind { none, folder, file, other };
// What `path` is: a folder, a regular file, something else (a device, a
// FIFO, and a link where `follow` is false) or nothing.
PlaceKind place_kind(const std::string& path, bool follow);

}  // namespace osklet_files
