#include "osklet-files/node.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using osklet_files::Node;

TEST(Join, AddsASeparatorUnlessThereIsOne) {
  EXPECT_EQ(osklet_files::join("", "a.e"), "a.e");
  EXPECT_EQ(osklet_files::join("d", "a.e"), "d/a.e");
  EXPECT_EQ(osklet_files::join("d/", "a.e"), "d/a.e");
  EXPECT_EQ(osklet_files::join("/", "a.e"), "/a.e");
}

// A PATH and a chain of entries under it.
struct Chain {
  Chain(std::string path, const std::vector<std::string>& names) {
    nodes.push_back(std::make_unique<Node>());
    nodes[0]->name = std::move(path);
    nodes[0]->id = next_id++;
    for (const std::string& name : names) {
      auto n = std::make_unique<Node>();
      n->name = name;
      n->parent = nodes.back().get();
      n->depth = n->parent->depth + 1;
      n->id = next_id++;
      nodes.push_back(std::move(n));
    }
  }
  static inline std::uint64_t next_id = 1;
  std::vector<std::unique_ptr<Node>> nodes;
};

TEST(ShownName, JoinsThePathAndTheNamesBelowIt) {
  struct Case {
    std::string path;
    std::vector<std::string> names;
    std::string shown;
  };
  const Case cases[] = {
      {"d", {}, "d"},
      {"d", {"a", "b.e"}, "d/a/b.e"},
      {"d/", {"a", "b.e"}, "d/a/b.e"},
      {"d//", {"b.e"}, "d//b.e"},
      {"", {"a", "b.e"}, "a/b.e"},  // the current directory: bare names
      {"/", {"b.e"}, "/b.e"},
  };
  osklet_files::NameCache cache;
  for (const Case& c : cases) {
    Chain chain(c.path, c.names);
    std::string shown;
    osklet_files::shown_name(*chain.nodes.back(), shown);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(cache.name_of(*chain.nodes.back()), c.shown);
  }
}

// A tree of two PATHs, visited in random order: the cache gives every name
// as shown_name() makes it, also after a node of the same depth and a
// different id took a name's place.
TEST(NameCache, GivesEachNameWhateverCameBefore) {
  std::mt19937 random(5);
  std::vector<std::unique_ptr<Node>> nodes;
  for (const char* path : {"top", "other/"}) {
    nodes.push_back(std::make_unique<Node>());
    nodes.back()->name = path;
    nodes.back()->id = nodes.size();
  }
  for (int i = 0; i < 300; ++i) {
    Node* parent = nodes[random() % nodes.size()].get();
    auto n = std::make_unique<Node>();
    n->name = std::string(1, 'n') + std::to_string(random() % 7);
    n->parent = parent;
    n->depth = parent->depth + 1;
    n->id = nodes.size() + 1;
    nodes.push_back(std::move(n));
  }
  osklet_files::NameCache cache;
  std::string want;
  for (int visit = 0; visit < 3000; ++visit) {
    const Node& n = *nodes[random() % nodes.size()];
    osklet_files::shown_name(n, want);
    ASSERT_EQ(cache.name_of(n), want) << "visit " << visit;
  }
}

}  // namespace
