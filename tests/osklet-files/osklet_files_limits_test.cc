// osklet-files at the limit of a line: one longer than 2147483647 bytes
// cannot be held, is told with its file's name, and the run goes on with
// the next file. Gigabytes through a pipe, so this carries the label
// "slow".

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"

namespace {

using subprocess::Child;

TEST(OskletFilesLimits, ALineTooLongEndsItsFileAndTheRunGoesOn) {
  temp_tree::Tree tree;
  tree.file("next.e", "a  b\n");
  Child child({{"osklet-files", "-", tree.at("next.e")}, OSKLET_FILES_PATH});
  std::thread writer([&] {
    const std::string first = "x\tx\n";
    if (write(child.in(), first.data(), first.size()) ==
        static_cast<ssize_t>(first.size()))
      subprocess::write_repeated(child.in(), 'y', 2147483648LL);
    child.close_in();
  });
  const subprocess::Result r = child.finish();
  writer.join();
  EXPECT_EQ(r.out, "-:1:2:tab(s) not at the beginning of line\n" +
                       tree.at("next.e") + ":1:3:double spaces\n");
  EXPECT_EQ(r.err, "osklet-files: -: line 2 is longer than 2147483647 bytes\n");
  EXPECT_EQ(r.status, 2);
}

}  // namespace
