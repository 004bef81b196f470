// osklet-files: osklet's layout check over files and whole trees, the
// file's name in front of each diagnostic line, checked in parallel and
// written in the order of the walk.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "common/frame.h"
#include "osklet-files/file_source.h"
#include "osklet-files/name_list.h"
#include "osklet-files/options.h"
#include "osklet-files/ordered_output.h"
#include "osklet-files/report.h"
#include "osklet-files/standard_output.h"
#include "osklet-files/threads.h"
#include "osklet-files/walk.h"
#include "osklet-files/workers.h"

#ifndef TOOLS_VERSION
#error "TOOLS_VERSION names the project's version"
#endif

namespace {

using namespace osklet_files;

// Slots for each job: enough items in flight that the workers go on while
// the head writes or a slow file ends. At 256 KiB a slot, 2 MiB a job at
// most, and only as far as the output of each slot ever reached.
constexpr int kSlotsPerJob = 8;

// A report leaves in blocks of 1 MiB: on the benchmark's tree, SARIF in the
// lines' 4096-byte blocks took twice the time of the lines, and in 1 MiB
// blocks less than they.
constexpr std::size_t kReportBlock = 1 << 20;

StandardOutput out;

[[noreturn]] void end(int status) {
  out.flush();
  std::exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  // On Windows the frame splits the UTF-16 command line by the quoting of
  // the other tools, so that every name arrives as the user typed it.
  const auto arguments = frame::utf8_arguments(argc, argv);
  out.start();
  const ParsedOptions parsed = parse_options(arguments.subspan(1));
  const Options& options = parsed.options;
  if (!parsed.error.empty()) {
    out.error_line({"osklet-files: ", parsed.error});
    out.error_line({"See osklet-files --help."});
    end(2);
  }
  if (options.help) {
    out.write(kUsage);
    end(0);
  }
  if (options.version) {
    out.write("osklet-files " TOOLS_VERSION "\n");
    end(0);
  }

  std::optional<FileSource> list_file;
  std::optional<NameList> list;
  std::optional<Walk> walk;
  if (options.names_from_file) {
    list_file.emplace();
    const bool standard_input = options.names_file == "-";
    if (standard_input) {
      list_file->use_standard_input();
    } else if (const int error =
                   list_file->open(std::string(options.names_file), false);
               error != 0) {
      out.error_line({"osklet-files: ", options.names_file, ": ",
                      frame::error_text(error)});
      end(2);
    }
    list.emplace(list_file->source());
    walk.emplace(*list, options.names_file, standard_input);
  } else {
    walk.emplace(options.paths);
  }

  const int jobs = options.jobs > 0
                       ? options.jobs
                       : std::min(processor_count(), kMostJobs);
  OrderedOutput ordered(out, static_cast<std::size_t>(jobs) * kSlotsPerJob);
  if (!ordered.create()) {
    out.error_line({"osklet-files: out of memory at start-up"});
    end(2);
  }
  std::unique_ptr<Report> report;
#ifdef TOOLS_JSON
  if (options.format != Format::gnu)
    report = make_report(options.format, TOOLS_VERSION);
#endif
  if (report != nullptr) {
    out.gather(kReportBlock);
    report->begin(out);
  }
  Workers(*walk, ordered, report.get()).run(jobs);
  if (report != nullptr)
    report->end(out);
  end(ordered.failures() ? 2 : ordered.faults() ? 1 : 0);
}
