// Both tools signalled at the first instant of their run: a preloaded
// library raises SIGINT the moment the tool installs its handler for it.
// Standard output must already be attached then, so that the notice is
// written and the status is 1, also when the reader of the pipe is gone.

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

const std::string kNotice =
    "Received signal 2 (man signal).\n"
    "The program crashed at run time.\n"
    "No trace is available.\n";

// `tool` run with the library preloaded and its standard output `out`.
subprocess::Result run_preloaded(const std::vector<std::string>& tool,
                                 int out = subprocess::kPipe) {
  std::vector<std::string> argv = {
      "sh", "-c", "LD_PRELOAD=\"$1\" && export LD_PRELOAD && shift && "
                  "exec \"$0\" \"$@\"",
      tool[0], RAISE_ON_HANDLER_PATH};
  argv.insert(argv.end(), tool.begin() + 1, tool.end());
  subprocess::Options options{argv, "/bin/sh"};
  options.out = out;
  subprocess::Child child(options);
  child.close_in();
  return child.finish();
}

const std::vector<std::string> kTools[] = {
    {OSKLET_PATH},
    {VANTREL_PATH, "a", "b", "c"},
};

TEST(StartupSignal, ASignalAsTheFirstHandlerIsInstalledGivesTheNotice) {
  for (const auto& tool : kTools) {
    const subprocess::Result r = run_preloaded(tool);
    EXPECT_EQ(r.signal, 0) << tool[0];
    EXPECT_EQ(r.status, 1) << tool[0];
    EXPECT_EQ(r.out, kNotice) << tool[0];
    EXPECT_EQ(r.err, "") << tool[0];
  }
}

// The notice was under way when its write found the reader gone: the run
// still ends as an interrupted one.
TEST(StartupSignal, TheNoticeToAReaderThatIsGoneKeepsStatusOne) {
  for (const auto& tool : kTools) {
    int reader_gone[2];
    ASSERT_EQ(pipe(reader_gone), 0);
    close(reader_gone[0]);
    const subprocess::Result r = run_preloaded(tool, reader_gone[1]);
    close(reader_gone[1]);
    EXPECT_EQ(r.signal, 0) << tool[0];
    EXPECT_EQ(r.status, 1) << tool[0];
    EXPECT_EQ(r.err, "") << tool[0];
  }
}

}  // namespace
