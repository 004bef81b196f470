// Times osklet-lsp from a one-character edit to its publish, side by side
// with running osklet as a process on the same text, and measures the
// server's memory with a large document open and after an edit of it.
//
//   lsp_latency latency SERVER OSKLET [EDITS]
//       a document of 10,000 lines with 500 faults; EDITS edits (default
//       400), each followed by one run of osklet on the edited text
//   lsp_latency memory SERVER [MIB]
//       a document of MIB MiB (default 50) with the same density of faults
//   lsp_latency line-ends SERVER LINES...
//       the text above at each number of lines, its lines ended by LF
//       and then by lone CRs (a Mac text), 21 edits each: the median edit
//       to publish of each
//   lsp_latency dense SERVER [MIB]
//       a document of MIB MiB (default 2) with a fault every two bytes:
//       the peak memory beside the size of its publish
//   lsp_latency format SERVER [REQUESTS]
//       the 10,000-line document formatted REQUESTS times (default 400),
//       each after a one-character edit and its publish
//
// Not a test: it prints figures, and fails only when the server's answer
// is wrong (a publish of another version, or the wrong number of faults).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "lsp_latency: %s\n", why.c_str());
  std::exit(1);
}

// Eiffel-like lines, tab-indented, with a fault on every 20th line (a
// double space before a comment, or a tab after text, in turn) and a
// two-byte letter in every 7th, so that UTF-16 positions differ from
// bytes.
// `lines` lines, or as many as make `bytes` when that is given.
std::string document(std::size_t lines, std::size_t* faults,
                     std::size_t bytes = 0, char line_end = '\n') {
  std::string text;
  *faults = 0;
  for (std::size_t i = 0; bytes ? text.size() < bytes : i < lines; ++i) {
    text += i % 5 == 0 ? "\t" : "\t\t";
    text += i % 7 == 0 ? "label := \"caf\xC3\xA9\"" : "count := count + 1";
    if (i % 20 == 10) {
      text += i % 40 == 10 ? "  -- two spaces" : "\t-- a tab";
      ++*faults;
    } else {
      text += " -- fine";
    }
    text += line_end;
  }
  return text;
}

class Server {
 public:
  explicit Server(const char* path) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      die("pipe");
    pid_ = fork();
    if (pid_ < 0)
      die("fork");
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execl(path, path, "--stdio", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~Server() {
    close(to_);
    close(from_);
    int status;
    waitpid(pid_, &status, 0);
  }

  pid_t pid() const { return pid_; }

  void send(const json& message) {
    const std::string body = message.dump();
    const std::string framed =
        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string_view rest = framed;
    while (!rest.empty()) {
      const ssize_t n = write(to_, rest.data(), rest.size());
      if (n <= 0)
        die("cannot write to the server");
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // The next message's body, whole; the time it was complete.
  std::string receive(Clock::time_point* at = nullptr) {
    for (;;) {
      const std::size_t end = held_.find("\r\n\r\n");
      if (end != std::string::npos) {
        const std::size_t length =
            std::stoul(held_.substr(std::strlen("Content-Length: "), end));
        if (held_.size() >= end + 4 + length) {
          if (at)
            *at = Clock::now();
          std::string body = held_.substr(end + 4, length);
          held_.erase(0, end + 4 + length);
          return body;
        }
      }
      char buffer[1 << 16];
      const ssize_t n = read(from_, buffer, sizeof buffer);
      if (n <= 0)
        die("the server's output ended");
      held_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // The params of the next publish.
  json publication(Clock::time_point* at = nullptr) {
    for (;;) {
      json message = json::parse(receive(at));
      if (message.value("method", "") == "textDocument/publishDiagnostics")
        return message["params"];
    }
  }

  void initialize() {
    send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
          {"params", {{"capabilities", json::object()}}}});
    receive();
    send({{"jsonrpc", "2.0"}, {"method", "initialized"},
          {"params", json::object()}});
  }

  void open(const std::string& uri, const std::string& text) {
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params",
           {{"textDocument",
             {{"uri", uri}, {"languageId", "eiffel"}, {"version", 1},
              {"text", text}}}}}});
  }

  json edit(const std::string& uri, int version, int line, int character,
            bool insert) {
    json range = {{"start", {{"line", line}, {"character", character}}},
                  {"end",
                   {{"line", line}, {"character", character + (insert ? 0 : 1)}}}};
    return {{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", uri}, {"version", version}}},
              {"contentChanges",
               {{{"range", range}, {"text", insert ? "x" : ""}}}}}}};
  }

 private:
  pid_t pid_;
  int to_;
  int from_;
  std::string held_;
};

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// One run of osklet reading `file`, its output read to the end.
double run_osklet(const char* osklet, const std::string& file,
                  std::size_t* lines) {
  const Clock::time_point start = Clock::now();
  int out[2];
  if (pipe(out) != 0)
    die("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(file.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    close(out[0]);
    execl(osklet, osklet, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char buffer[1 << 16];
  *lines = 0;
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    *lines += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
  close(out[0]);
  int status;
  waitpid(pid, &status, 0);
  return milliseconds(Clock::now() - start);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t at = static_cast<std::size_t>(p * (v.size() - 1) + 0.5);
  return v[at];
}

int latency(const char* server_path, const char* osklet, int edits) {
  std::size_t faults = 0;
  std::string text = document(10000, &faults);
  const std::string file = "/tmp/lsp_latency." + std::to_string(getpid()) + ".e";
  const std::string uri = "file://" + file;
  Server server(server_path);
  server.initialize();
  server.open(uri, text);
  if (server.publication()["diagnostics"].size() != faults)
    die("the first publish has the wrong number of faults");

  std::vector<double> lsp, process;
  for (int i = 0; i < edits; ++i) {
    // An 'x' put in, then taken out again, on a line in the middle.
    const bool insert = i % 2 == 0;
    const int line = 5000 + (i / 2) % 200;
    const int version = i + 2;
    const json change = server.edit(uri, version, line, 3, insert);
    std::size_t at = 0;
    for (int l = 0; l < line; ++l)
      at = text.find('\n', at) + 1;
    at += 3;  // the lines begin with ASCII
    if (insert)
      text.insert(at, 1, 'x');
    else
      text.erase(at, 1);

    const Clock::time_point sent = Clock::now();
    server.send(change);
    Clock::time_point got;
    const json params = server.publication(&got);
    lsp.push_back(milliseconds(got - sent));
    if (params["version"] != version || params["diagnostics"].size() != faults)
      die("a publish of another version, or the wrong faults");

    std::ofstream(file, std::ios::binary) << text;
    std::size_t lines = 0;
    process.push_back(run_osklet(osklet, file, &lines));
    if (lines != faults)
      die("osklet found another number of faults");
  }
  unlink(file.c_str());

  std::printf("document: 10000 lines, %zu bytes, %zu faults; %d edits\n",
              text.size(), faults, edits);
  std::printf("%-28s %8s %8s %8s\n", "", "p50 ms", "p95 ms", "max ms");
  std::printf("%-28s %8.3f %8.3f %8.3f\n", "osklet-lsp edit to publish",
              percentile(lsp, 0.5), percentile(lsp, 0.95),
              percentile(lsp, 1.0));
  std::printf("%-28s %8.3f %8.3f %8.3f\n", "osklet as a process",
              percentile(process, 0.5), percentile(process, 0.95),
              percentile(process, 1.0));
  std::printf("p95 ratio osklet-lsp / osklet: %.2f\n",
              percentile(lsp, 0.95) / percentile(process, 0.95));
  return 0;
}

// From a formatting request to its answer, each after an edit and its
// publish, so that the request is timed alone.
int format(const char* server_path, int requests) {
  std::size_t faults = 0;
  const std::string text = document(10000, &faults);
  const std::string uri = "file:///tmp/lsp_format.e";
  Server server(server_path);
  server.initialize();
  server.open(uri, text);
  if (server.publication()["diagnostics"].size() != faults)
    die("the first publish has the wrong number of faults");

  std::vector<double> times;
  for (int i = 0; i < requests; ++i) {
    const int version = i + 2;
    server.send(server.edit(uri, version, 5000 + (i / 2) % 200, 3, i % 2 == 0));
    if (server.publication()["version"] != version)
      die("a publish of another version");
    const Clock::time_point sent = Clock::now();
    server.send({{"jsonrpc", "2.0"},
                 {"id", version},
                 {"method", "textDocument/formatting"},
                 {"params",
                  {{"textDocument", {{"uri", uri}}},
                   {"options", {{"tabSize", 4}, {"insertSpaces", false}}}}}});
    Clock::time_point got;
    const json answer = json::parse(server.receive(&got));
    times.push_back(milliseconds(got - sent));
    // Each fault is a run of its own.
    if (answer["id"] != version || answer["result"].size() != faults)
      die("an answer to another request, or the wrong number of edits");
  }
  std::printf("document: 10000 lines, %zu bytes, %zu faults; %d requests\n",
              text.size(), faults, requests);
  std::printf("%-28s %8s %8s %8s\n", "", "p50 ms", "p95 ms", "max ms");
  std::printf("%-28s %8.3f %8.3f %8.3f\n", "osklet-lsp formatting",
              percentile(times, 0.5), percentile(times, 0.95),
              percentile(times, 1.0));
  return 0;
}

// VmHWM and VmRSS of the process, in KiB.
std::pair<long, long> memory_of(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long hwm = -1, rss = -1;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0)
      hwm = std::atol(line.c_str() + 6);
    if (line.rfind("VmRSS:", 0) == 0)
      rss = std::atol(line.c_str() + 6);
  }
  return {hwm, rss};
}

int memory(const char* server_path, long mib) {
  std::size_t faults = 0;
  std::string text =
      document(0, &faults, static_cast<std::size_t>(mib) * 1048576);
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  const std::string uri = "file:///tmp/lsp_memory.e";
  Server server(server_path);
  server.initialize();
  const auto before = memory_of(server.pid());
  const Clock::time_point sent = Clock::now();
  server.open(uri, text);
  Clock::time_point got;
  if (server.publication(&got)["diagnostics"].size() != faults)
    die("the first publish has the wrong number of faults");
  const double open_ms = milliseconds(got - sent);
  const auto opened = memory_of(server.pid());
  const Clock::time_point edit_sent = Clock::now();
  server.send(server.edit(uri, 2, static_cast<int>(lines / 2), 3, true));
  if (server.publication(&got)["version"] != 2)
    die("no publish of the edit");
  const double edit_ms = milliseconds(got - edit_sent);
  const auto edited = memory_of(server.pid());
  const double doc_kib = static_cast<double>(text.size()) / 1024;
  std::printf("document: %zu lines, %.1f MiB, %zu faults\n", lines,
              doc_kib / 1024, faults);
  std::printf("%-34s %10s %10s %8s\n", "", "peak KiB", "RSS KiB", "peak/doc");
  std::printf("%-34s %10ld %10ld\n", "initialized", before.first,
              before.second);
  std::printf("%-34s %10ld %10ld %8.2f\n", "opened and published", opened.first,
              opened.second, opened.first / doc_kib);
  std::printf("%-34s %10ld %10ld %8.2f\n", "after an edit and its publish",
              edited.first, edited.second, edited.first / doc_kib);
  std::printf("RSS between messages / document: %.2f\n",
              edited.second / doc_kib);
  std::printf("open to publish %.0f ms, an edit in the middle to its publish "
              "%.0f ms\n", open_ms, edit_ms);
  return 0;
}

// The median time from a one-character edit in the middle of the text
// to its publish, over 21 edits; the faults of every publish must be those
// of the first, whose number goes to `faults`.
double median_edit(const char* server_path, const std::string& text,
                   std::size_t lines, std::size_t* faults_out) {
  Server server(server_path);
  server.initialize();
  const std::string uri = "file:///tmp/lsp_line_ends.e";
  server.open(uri, text);
  const std::size_t faults = server.publication()["diagnostics"].size();
  *faults_out = faults;
  std::vector<double> times;
  for (int i = 0; i < 21; ++i) {
    const int version = i + 2;
    const Clock::time_point sent = Clock::now();
    server.send(server.edit(uri, version, static_cast<int>(lines / 2), 3,
                            i % 2 == 0));
    Clock::time_point got;
    const json params = server.publication(&got);
    if (params["version"] != version || params["diagnostics"].size() != faults)
      die("a publish of another version, or other faults");
    times.push_back(milliseconds(got - sent));
  }
  return percentile(times, 0.5);
}

// A Mac text is one line to the checker: every tab that begins a line is a
// fault there, so it has more faults to publish.
int line_ends(const char* server_path, char** sizes, int count) {
  std::printf("%-8s %10s %9s %12s %9s %7s\n", "lines", "LF ms", "faults",
              "lone CR ms", "faults", "CR/LF");
  for (int i = 0; i < count; ++i) {
    const std::size_t lines = std::strtoul(sizes[i], nullptr, 10);
    if (lines < 2)
      die("a document needs 2 lines or more");
    std::size_t faults = 0, lf_faults = 0, cr_faults = 0;
    const double lf = median_edit(server_path, document(lines, &faults),
                                  lines, &lf_faults);
    const double cr = median_edit(
        server_path, document(lines, &faults, 0, '\r'), lines, &cr_faults);
    std::printf("%-8zu %10.3f %9zu %12.3f %9zu %7.2f\n", lines, lf,
                lf_faults, cr, cr_faults, cr / lf);
  }
  return 0;
}

int dense(const char* server_path, long mib) {
  // A tab after text is a fault: eight of them on every line.
  std::string text;
  std::size_t faults = 0;
  while (text.size() < static_cast<std::size_t>(mib) * 1048576) {
    text += "x\tx\tx\tx\tx\tx\tx\tx\t\n";
    faults += 8;
  }
  Server server(server_path);
  server.initialize();
  server.open("file:///tmp/lsp_dense.e", text);
  std::string body;
  for (;;) {
    body = server.receive();
    if (body.find("\"textDocument/publishDiagnostics\"") != std::string::npos)
      break;
  }
  const auto peak = memory_of(server.pid());
  // Counted in the text: a tree of a million diagnostics would take
  // gigabytes here.
  std::size_t found = 0;
  for (std::size_t at = 0;
       (at = body.find("\"misplaced-tab\"", at)) != std::string::npos; ++at)
    ++found;
  if (found != faults || !json::accept(body))
    die("the publish has the wrong number of faults");
  const double doc_kib = static_cast<double>(text.size()) / 1024;
  const double body_kib = static_cast<double>(body.size()) / 1024;
  std::printf("document: %.1f MiB, %zu faults; its publish %.1f MiB\n",
              doc_kib / 1024, faults, body_kib / 1024);
  std::printf("peak %ld KiB: %.2f times the publish, %.2f times the "
              "publish and the text\n",
              peak.first, peak.first / body_kib,
              peak.first / (body_kib + doc_kib));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "latency" && (argc == 4 || argc == 5))
    return latency(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 400);
  if (mode == "memory" && (argc == 3 || argc == 4))
    return memory(argv[2], argc == 4 ? std::atol(argv[3]) : 50);
  if (mode == "line-ends" && argc >= 4)
    return line_ends(argv[2], argv + 3, argc - 3);
  if (mode == "dense" && (argc == 3 || argc == 4))
    return dense(argv[2], argc == 4 ? std::atol(argv[3]) : 2);
  if (mode == "format" && (argc == 3 || argc == 4))
    return format(argv[2], argc == 4 ? std::atoi(argv[3]) : 400);
  std::fprintf(stderr,
               "usage: lsp_latency latency SERVER OSKLET [EDITS]\n"
               "       lsp_latency memory SERVER [MIB]\n"
               "       lsp_latency line-ends SERVER LINES...\n"
               "       lsp_latency dense SERVER [MIB]\n"
               "       lsp_latency format SERVER [REQUESTS]\n");
  return 2;
}
