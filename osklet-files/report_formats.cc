// The reports' writers, which need the JSON library: a build without it
// has the gnu lines only.
#include "osklet-files/report.h"
#include "osklet-files/report_gitlab.h"
#include "osklet-files/report_rdjsonl.h"
#include "osklet-files/report_sarif.h"

namespace osklet_files {

std::unique_ptr<Report> make_report(Format format, std::string_view version) {
  switch (format) {
    case Format::gnu:
      break;
    case Format::sarif:
      return std::make_unique<SarifReport>(version);
    case Format::rdjsonl:
      return std::make_unique<RdjsonlReport>();
    case Format::gitlab:
      return std::make_unique<GitlabReport>();
  }
  return nullptr;
}

}  // namespace osklet_files
