// stress_run --recording FILE --protocol NAME --data DIR [--machine ID --port PATH]
//            [--bp SYS/DIA@SECONDS ...] [--keys N@SECONDS,R@SECONDS ...] [--finish-at SECONDS]
//
// Runs a whole stress test without a window and without real time. FILE is a recording
// in the demonstration layout (looped, so --finish-at is needed) or a WFDB record (path
// without extension). The patient and the study are created in the database at DIR,
// whose settings are DIR/DB.ini; NAME is a protocol of its catalogue. With --machine the
// stages drive that strideplex controller on PATH. Keys: N next stage, R recovery.
// Times are seconds of data from the first frame. Prints the stages run, beats and
// classes, per-stage values, maxima, machine commands and the speed.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>

#include "StressRun.h"
#include "TextFormat.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: stress_run --recording FILE --protocol NAME --data DIR [--machine ID --port PATH]\n"
               "                  [--bp SYS/DIA@SECONDS ...] [--keys N@SECONDS,R@SECONDS ...] [--finish-at "
               "SECONDS]\n");
  return 2;
}

double number(const std::string& text) {
  const auto value = text::parseDouble(text);
  if (!value) throw std::invalid_argument("not a number: " + text);
  return *value;
}

// "SYS/DIA@SECONDS"
StressRunOptions::Pressure pressure(const std::string& text) {
  const auto slash = text.find('/'), at = text.find('@');
  if (slash == std::string::npos || at == std::string::npos || at < slash)
    throw std::invalid_argument("blood pressure not as SYS/DIA@SECONDS: " + text);
  return {number(text.substr(0, slash)), number(text.substr(slash + 1, at - slash - 1)),
          number(text.substr(at + 1))};
}

// "N@SECONDS,R@SECONDS"
void addKeys(const std::string& list, std::vector<StressRunOptions::Key>& keys) {
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    if (item.size() < 3 || (item[0] != 'N' && item[0] != 'R') || item[1] != '@')
      throw std::invalid_argument("key not as N@SECONDS or R@SECONDS: " + item);
    keys.push_back({item[0], number(item.substr(2))});
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  StressRunOptions options;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string option = argv[i];
      const auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
        return argv[++i];
      };
      const auto values = [&](const auto& take) {
        while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) take(std::string(argv[++i]));
      };
      if (option == "--recording")
        options.recording = value();
      else if (option == "--protocol")
        options.protocol = value();
      else if (option == "--data")
        options.data = value();
      else if (option == "--machine")
        options.machine = value();
      else if (option == "--port")
        options.port = value();
      else if (option == "--finish-at")
        options.finishAt = number(value());
      else if (option == "--bp")
        values([&](const std::string& text) { options.pressures.push_back(pressure(text)); });
      else if (option == "--keys")
        values([&](const std::string& text) { addKeys(text, options.keys); });
      else
        return usage();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stress_run: %s\n", e.what());
    return usage();
  }
  if (options.recording.empty() || options.protocol.empty() || options.data.empty() ||
      options.machine.empty() != options.port.empty())
    return usage();

  try {
    printReport(runStressTest(options), stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stress_run: %s\n", e.what());
    return 1;
  }
  return 0;
}
