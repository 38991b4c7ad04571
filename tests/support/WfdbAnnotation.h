#pragma once
// Reader of WFDB annotation files (".atr", ".q1c", ...) for tests and benchmarks.
#include <filesystem>
#include <string>
#include <vector>

struct WfdbAnnotation {
  long sample = 0;  // time as a sample index of the record
  int code = 0;     // annotation type (1 normal beat, 5 ventricular beat, ...)
  int subtype = 0;
  int channel = 0;
  int number = 0;
  std::string aux;

  // True for the beat labels N L R B A a J S V r F e j n E / f Q ?.
  bool isBeat() const;
};

// Every annotation of the file in file order; throws std::runtime_error when the
// file cannot be read.
std::vector<WfdbAnnotation> readWfdbAnnotations(const std::filesystem::path& path);
