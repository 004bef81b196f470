// A shown name as the URI that SARIF locates a file by: a relative
// reference for a relative name, a file: URI for an absolute one, "-" for
// standard input. Every byte outside RFC 3986's unreserved characters and
// "/" is percent-encoded, so that no ":" reads as a scheme and a name that
// is not UTF-8 stays exact; "/" separates the names on every platform.
#pragma once

#include <string>
#include <string_view>

namespace osklet_files {

struct FileUri {
  std::string uri;
  bool relative;  // to be read against the root of the sources
};

FileUri file_uri(std::string_view shown_name, bool standard_input);

}  // namespace osklet_files
