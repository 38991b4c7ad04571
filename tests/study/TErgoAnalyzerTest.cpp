/*
 * Checks the order of calls in an analysis run: every analysis is reset, valid beats then go one
 * at a time to the analyses in the order they were added, and each analysis is finished before the
 * observer hears the end. The recorders share one log, so a single comparison covers interleaving
 * as well as content. The other cases pin the progress interval and show that a second run repeats
 * the first.
 */
#include "TErgoAnalyzer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "TAbnormalBeatAnalysis.h"

using namespace analysistest;

namespace {

using Log = std::vector<std::string>;

// Writes what it is told into a log shared with the other recorders.
class RecordingAnalysis : public TErgoAnalysis {
 public:
  RecordingAnalysis(std::string name, Log& log) : name(std::move(name)), log(log) {}

  void reset() override { log.push_back(name + " reset"); }
  void processBeat(const TBeat& beat) override { log.push_back(name + " " + std::to_string(beat.id)); }
  void finish() override { log.push_back(name + " finish"); }

 private:
  std::string name;
  Log& log;
};

class RecordingObserver : public IErgoAnalyzerObserver {
 public:
  explicit RecordingObserver(Log& log) : log(log) {}

  void analysisStarted(int total) override { log.push_back("started " + std::to_string(total)); }
  void analysisProgress(int processed) override { log.push_back("progress " + std::to_string(processed)); }
  void analysisFinished() override { log.push_back("finished"); }

 private:
  Log& log;
};

TEST(TErgoAnalyzer, FeedsEveryValidBeatToEveryAnalysisInOrder) {
  SymbolClasses files;
  files.addBeats("NDVXD?");
  Log log;
  RecordingAnalysis first("a", log), second("b", log);
  RecordingObserver observer(log);
  TErgoAnalyzer analyzer;
  analyzer.addAnalysis(&first);
  analyzer.addAnalysis(&second);
  analyzer.addObserver(&observer);
  analyzer.run(&files.classes);

  // The total counts members of morphology classes only; the unclassified beat and the
  // one of an unknown class are still fed.
  EXPECT_EQ(log, (Log{"a reset", "b reset", "started 2", "a 0", "b 0", "a 2", "b 2", "a 3", "b 3", "a 5",
                      "b 5", "a finish", "b finish", "finished"}));
  // The analyses were added before the analyzer had seen any classes, so it is run() that hands
  // them over.
  EXPECT_EQ(first.classification, &files.classes);
}

// Progress counts beats fed, so it can pass the announced total: 1300 N and 1200 X make 2500 fed
// beats, and 2000 is reported against a total of 1300. With 999 N the two deleted beats do not
// count, so 1000 is never reached.
TEST(TErgoAnalyzer, ReportsProgressEveryThousandBeats) {
  for (const auto& [symbols, expected] : std::vector<std::pair<std::string, Log>>{
           {std::string(999, 'N') + "DD", {"started 999", "finished"}},
           {std::string(1000, 'N'), {"started 1000", "progress 1000", "finished"}},
           {std::string(1300, 'N') + "DDD" + std::string(1200, 'X'),
            {"started 1300", "progress 1000", "progress 2000", "finished"}}}) {
    SymbolClasses files;
    files.addBeats(symbols);
    Log log;
    RecordingObserver observer(log);
    TErgoAnalyzer analyzer;
    analyzer.addObserver(&observer);
    analyzer.run(&files.classes);
    EXPECT_EQ(log, expected) << symbols.size() << " beats";
  }
}

// Beat 2 is skipped, so V beats 1 and 3 are neighbours and form the pair, while 6 to 8 form the
// run.
TEST(TErgoAnalyzer, DeletedBeatsDoNotBreakARunAndRunsRepeatAlike) {
  SymbolClasses files;
  files.addBeats("NVDVNNVVVN");
  TAbnormalBeatAnalysis pvc(1);
  TErgoAnalyzer analyzer;
  analyzer.addAnalysis(&pvc);
  for (int run = 0; run < 2; ++run) {
    analyzer.run(&files.classes);
    EXPECT_EQ(value(pvc, "TOTAL_COUNT"), 5);
    EXPECT_EQ(value(pvc, "PAIR_COUNT"), 1);
    EXPECT_EQ(value(pvc, "RUN_COUNT"), 1);
    EXPECT_EQ(events(pvc, "PAIR_EVENTS").size(), 1u);
  }
}

}  // namespace
