// osklet-lsp's server on any messages: the input cut at 0x00 bytes is the
// bodies of one session, each handled in turn, with the waiting changes
// published after every other. Whatever comes in, what goes out must be
// framed messages whose bodies are JSON.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "osklet-lsp/server.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "lsp_server: %s\n", what);
    std::abort();
  }
}

void send(std::string_view header, std::string_view body) {
  const std::string_view head = "Content-Length: ";
  require(header.substr(0, head.size()) == head, "no Content-Length");
  const std::size_t end = header.find("\r\n\r\n");
  require(end != std::string_view::npos && end + 4 == header.size(),
          "no end of the header, or more after it");
  const std::string length(header.substr(head.size(), end - head.size()));
  require(std::to_string(body.size()) == length, "a wrong Content-Length");
  require(nlohmann::json::accept(body), "a body that is not JSON");
}

void log(std::initializer_list<std::string_view>) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  osklet_lsp::Server server("0", {send, log});
  for (int i = 0; !input.empty() && !server.exited(); ++i) {
    const std::size_t end = input.find('\0');
    std::string body(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size()
                                                      : end + 1);
    server.take(body);
    if (i % 2 == 1 || input.empty())
      server.publish_changes();
  }
  return 0;
}
