// A study's report data (and the default report options, the same format): read, queried,
// saved back.
#include <exception>

#include "FuzzFolder.h"
#include "TXmlFileErgoReportData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzz::writeInput("00000001.report", data, size);
  try {
    TXmlFileErgoReportData report(file.string(), false);
    report.getUserData("conclusion");
    report.getOption("ReportTemplate");
    report.save();
  } catch (const std::exception&) {
  }
  return 0;
}
