// The output of a file or of standard input being checked: held while
// another node is at the head of the order, straight out once this one is.
#pragma once

#include <cstddef>
#include <string_view>

#include "checker/diagnostic_output.h"
#include "osklet-files/held_output.h"
#include "osklet-files/node.h"
#include "osklet-files/threads.h"
#include "osklet-files/walk.h"

namespace osklet_files {

class ItemOutput final : public checker::DiagnosticOutput {
 public:
  // `name` must outlive it; `turn` and `chunks` are the worker's, to wait
  // on and to hold lines in.
  ItemOutput(Walk& walk, Node& node, std::string_view name, Condition& turn,
             ChunkCache& chunks)
      : DiagnosticOutput(name),
        walk_(walk),
        node_(node),
        turn_(turn),
        chunks_(chunks) {}
  ~ItemOutput() = default;

 private:
  void write_made(std::size_t size, Maker make, const void* context) override;
  bool hold(std::size_t size, Maker make, const void* context);
  void take_head();

  Walk& walk_;
  Node& node_;
  Condition& turn_;
  ChunkCache& chunks_;
  bool at_head_ = false;
};

}  // namespace osklet_files
