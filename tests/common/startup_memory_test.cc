// Both tools started with too little memory, through `ulimit -v` in a
// shell. Under a tight enough limit the dynamic loader cannot even map the
// libraries and fails before the tool runs (status 127, its own message);
// a little above that the tool runs but cannot get its first allocation,
// the argument list, and must end with status 255 and its message. The
// test walks the limit down through that band and checks every run.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/sanitizers.h"
#include "tests/support/subprocess.h"

namespace {

struct Tool {
  std::string name;
  std::string path;
  std::vector<std::string> arguments;
  std::string normal_output_start;
};

enum class Outcome { loader_failed, no_memory, normal, wrong };

struct LimitedRun {
  Outcome outcome;
  std::string description;
};

LimitedRun run_limited(const Tool& tool, long kilobytes) {
  std::vector<std::string> argv = {
      "sh", "-c", "ulimit -v \"$1\" && shift && exec \"$0\" \"$@\"",
      tool.path, std::to_string(kilobytes)};
  argv.insert(argv.end(), tool.arguments.begin(), tool.arguments.end());
  subprocess::Child child({argv, "/bin/sh"});
  child.close_in();
  const subprocess::Result r = child.finish();
  const std::string what = tool.name + " under " + std::to_string(kilobytes) +
                           " KB: status " + std::to_string(r.status) +
                           ", signal " + std::to_string(r.signal) +
                           ", stdout \"" + r.out + "\", stderr \"" + r.err +
                           "\"";
  const std::string message = tool.name + ": out of memory at start-up\n";
  if (r.status == 255)
    return {r.out.empty() && r.err == message ? Outcome::no_memory
                                              : Outcome::wrong,
            what};
  if (r.status == 127 && r.out.empty() && !r.err.empty())
    return {Outcome::loader_failed, what};
  if (r.status == 0 && r.err.empty() &&
      r.out.compare(0, tool.normal_output_start.size(),
                    tool.normal_output_start) == 0)
    return {Outcome::normal, what};
  return {Outcome::wrong, what};
}

TEST(StartupMemory, TooLittleMemoryEndsWithStatus255AndAMessage) {
#ifdef TOOLS_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for "
                  "its shadow memory before main, so no limit on the address "
                  "space lets a sanitized tool start";
#endif
  const Tool tools[] = {
      {"osklet", OSKLET_PATH, {"-"}, "usage: osklet <in\n"},
      {"vantrel", VANTREL_PATH, {"a", "b", "c"}, "-- GUI functor"},
  };
  for (const Tool& tool : tools) {
    // The lowest limit, in steps of 256 KB, under which the tool runs.
    long enough = 1024;
    while (run_limited(tool, enough).outcome != Outcome::normal) {
      enough += 256;
      ASSERT_LT(enough, 256 * 1024) << tool.name << " never ran normally";
    }
    // Down from there in steps of 4 KB until the loader fails.
    int no_memory = 0;
    long limit = enough;
    for (; limit > 0; limit -= 4) {
      const LimitedRun run = run_limited(tool, limit);
      EXPECT_NE(run.outcome, Outcome::wrong) << run.description;
      if (run.outcome == Outcome::no_memory)
        ++no_memory;
      if (run.outcome == Outcome::loader_failed)
        break;
    }
    std::printf("%s: runs normally under %ld KB, the loader fails under %ld "
                "KB, %d limits between gave status 255\n",
                tool.name.c_str(), enough, limit, no_memory);
    EXPECT_GT(no_memory, 0) << tool.name
                            << " never reached its own out-of-memory exit";
  }
}

}  // namespace
