// The Windows package as a user has it: the examples of its README.txt,
// run by cmd under Wine in the installed folder, print exactly the lines
// under them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"
#include "tests/windows/wine_support.h"

namespace {

using subprocess::Child;
using subprocess::Result;
using wine_support::windows_path;
using wine_support::wine;

// The prompt before each command of an example, which cmd shows in the
// folder of the tools.
const std::string kPrompt = "  C:\\Tools\\palovex-tools>";

struct Example {
  std::vector<std::string> commands;
  std::string output;  // all their lines, LF ended
};

// An example runs from a prompt line to the first line that is neither
// indented nor an empty one inside the output; its output is the lines
// between the prompts, without their indentation.
std::vector<Example> examples_of(const std::vector<std::string>& lines) {
  std::vector<Example> examples;
  bool in_example = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind(kPrompt, 0) == 0) {
      if (!in_example)
        examples.emplace_back();
      in_example = true;
      examples.back().commands.push_back(line.substr(kPrompt.size()));
      continue;
    }
    const bool inside =
        line.rfind("  ", 0) == 0 ||
        (line.empty() && i + 1 < lines.size() &&
         lines[i + 1].rfind("  ", 0) == 0 &&
         lines[i + 1].rfind(kPrompt, 0) != 0);
    if (in_example && inside)
      examples.back().output += (line.empty() ? "" : line.substr(2)) + "\n";
    else
      in_example = false;
  }
  return examples;
}

TEST(WindowsPackage, TheReadmeExamplesInCmdHold) {
  temp_tree::Tree tree;
  const std::string folder = tree.at("palovex-tools");
  Child install({{"cmake", "--install", WINDOWS_BUILD_DIR, "--prefix", folder},
                 CMAKE_PATH});
  const Result installed = install.communicate();
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

  std::ifstream readme(folder + "/README.txt", std::ios::binary);
  ASSERT_TRUE(readme) << "no README.txt";
  std::vector<std::string> lines;
  for (std::string line; std::getline(readme, line);) {
    ASSERT_FALSE(line.empty() || line.back() != '\r') << "not CR LF: " << line;
    line.pop_back();
    lines.push_back(line);
  }
  const std::vector<Example> examples = examples_of(lines);
  ASSERT_GE(examples.size(), 2u);

  for (const Example& example : examples) {
    // A batch file, so that each line sees the status of the one before.
    std::string batch = "@echo off\r\nset PATH=" + windows_path(folder) +
                        ";%PATH%\r\ncd /d " + windows_path(folder) + "\r\n";
    for (const std::string& command : example.commands)
      batch += command + "\r\n";
    tree.file("example.cmd", batch);
    Child cmd(wine({"cmd", "/c", windows_path(tree.at("example.cmd"))}));
    const Result r = cmd.communicate();
    EXPECT_EQ(r.out, wine_support::crlf(example.output))
        << "the example of " << example.commands.front();
    EXPECT_EQ(r.err, "") << example.commands.front();
  }
}

}  // namespace
