// osklet-files' options on any argument list: the input cut at 0x00 bytes
// is the arguments. A list that parses must keep its PATHs in order, all
// of them arguments it was given; the jobs stay in range; a list that
// does not gives a complaint. Parsing again what parsed (the options
// rewritten, the PATHs after "--") must give the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "osklet-files/options.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "options: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  for (std::size_t at = 0; at < input.size();) {
    std::size_t end = input.find('\0', at);
    if (end == std::string_view::npos)
      end = input.size();
    arguments.push_back(input.substr(at, end - at));
    at = end + 1;
  }
  const osklet_files::ParsedOptions p = osklet_files::parse_options(arguments);
  const osklet_files::Options& o = p.options;
  if (!p.error.empty())
    return 0;
  require(o.jobs >= 0 && o.jobs <= osklet_files::kMostJobs, "jobs in range");
  require(!o.names_from_file || o.paths.empty(), "a list and PATHs");
  std::size_t next = 0;
  for (std::string_view path : o.paths) {
    while (next < arguments.size() &&
           arguments[next].data() != path.data())
      ++next;
    require(next < arguments.size(), "a PATH that was no argument");
    ++next;
  }

  std::vector<std::string> again;
  if (o.jobs > 0)
    again.push_back("--jobs=" + std::to_string(o.jobs));
  if (o.names_from_file)
    again.push_back("--files0-from=" + std::string(o.names_file));
  static constexpr const char* kFormats[] = {"gnu", "sarif", "rdjsonl",
                                             "gitlab"};
  again.push_back(std::string("--format=") +
                  kFormats[static_cast<int>(o.format)]);
  if (o.help)
    again.push_back("--help");
  if (o.version)
    again.push_back("--version");
  again.push_back("--");
  for (std::string_view path : o.paths)
    again.emplace_back(path);
  const std::vector<std::string_view> views(again.begin(), again.end());
  const osklet_files::ParsedOptions q = osklet_files::parse_options(views);
  require(q.error.empty(), "a rewritten list that does not parse");
  require(q.options.jobs == o.jobs && q.options.help == o.help &&
              q.options.version == o.version &&
              q.options.names_from_file == o.names_from_file &&
              q.options.names_file == o.names_file &&
              q.options.format == o.format &&
              q.options.paths == o.paths,
          "a rewritten list that parses differently");
  return 0;
}
