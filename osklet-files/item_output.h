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

// What becomes of the faults: osklet's lines, the same in colours, or
// nothing but their count.
enum class LineStyle { plain, color, none };

class ItemOutput final : public checker::DiagnosticOutput {
 public:
  // `name` must outlive it; `turn` and `chunks` are the worker's, to wait
  // on and to hold lines in. Plain lines are made by the rules where they
  // go; the others take each fault.
  ItemOutput(Walk& walk, Node& node, std::string_view name, Condition& turn,
             ChunkCache& chunks, LineStyle style = LineStyle::plain)
      : DiagnosticOutput(name, style != LineStyle::plain),
        walk_(walk),
        node_(node),
        turn_(turn),
        chunks_(chunks),
        style_(style) {}
  ~ItemOutput() = default;

 private:
  void take_fault(const Fault& fault) override;
  void write_made(std::size_t size, Maker make, const void* context) override;
  bool hold(std::size_t size, Maker make, const void* context);
  void take_head();

  Walk& walk_;
  Node& node_;
  Condition& turn_;
  ChunkCache& chunks_;
  const LineStyle style_;
  bool at_head_ = false;
  bool goes_out_ = true;  // at the head: its file came not before
};

}  // namespace osklet_files
