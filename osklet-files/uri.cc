/*
 * Turns a shown name into a URI reference. absolute_path() decides whether the name stands alone
 * and splits off a host, append_encoded() encodes the bytes, and file_uri() joins the parts. The
 * platform's separator settles at compile time whether drives and hosts are recognised.
 */
#include "osklet-files/uri.h"

#include "osklet-files/directory.h"

namespace osklet_files {

namespace {

// The ranges are spelled out because isalnum() would depend on the locale.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
         c == '~';
}

void append_encoded(std::string& uri, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : name) {
    // A plain char may be negative from 0x80 up, and its shift would then index outside kHex. As
    // unsigned, 0xC3 gives 12 and 3, so "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (is_separator(c)) {
      uri += '/';
    } else if (unreserved(byte)) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
}

// The part of the name after "file://": an absolute path keeps its leading
// separator, a Windows drive gets one ("/C%3A/src"), a UNC name "\\host\"
// gives its host. False for a relative name.
bool absolute_path(std::string_view name, std::string_view& path,
                   std::string_view& host) {
  if constexpr (kSeparator == '\\') {
    const char drive = name.empty() ? '\0' : name[0];
    const bool letter =
        (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    if (name.size() >= 3 && letter && name[1] == ':' &&
        is_separator(name[2])) {
      path = name;
      return true;
    }
    if (name.size() >= 2 && is_separator(name[0]) && is_separator(name[1])) {
      name.remove_prefix(2);
      // "\\host\share\a.e" gives the host "host" and the path "\share\a.e". With "\\host" alone
      // the path stays empty, and file_uri() adds the "/".
      const std::size_t end = name.find_first_of("\\/");
      host = name.substr(0, end);
      if (end != std::string_view::npos)
        path = name.substr(end);
      return true;
    }
  }
  if (!name.empty() && is_separator(name[0])) {
    path = name;
    return true;
  }
  return false;
}

}  // namespace

FileUri file_uri(std::string_view shown_name, bool standard_input) {
  // The flag decides, not the name: a file called "-" gives the same text but counts as relative.
  if (standard_input)
    return {"-", false};
  FileUri file;
  std::string_view path;
  std::string_view host;
  if (!absolute_path(shown_name, path, host)) {
    file.relative = true;
    append_encoded(file.uri, shown_name);
    return file;
  }
  file.relative = false;
  file.uri = "file://";
  append_encoded(file.uri, host);
  if (path.empty() || !is_separator(path[0]))
    file.uri += '/';
  append_encoded(file.uri, path);
  return file;
}

}  // namespace osklet_files
