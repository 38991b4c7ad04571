#pragma once
// Shared by the analysis and study tests: the basic beat-type texts as start-up sets
// them, stored study files in a temporary folder, beats written from symbols, and
// typed access to an analysis's results.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "StartupLabels.h"
#include "TBeatClassification.h"
#include "TErgoAnalysis.h"
#include "TEventList.h"
#include "TGroupTrend.h"
#include "TRawFileBeatClassification.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TValue.h"
#include "TempDir.h"

namespace analysistest {

struct StartupLabels {
  StartupLabels() { useStartupLabels(); }
};

// A study's sample, beat and class files, created empty in a temporary folder.
struct StoredFiles : StartupLabels {
  static constexpr int leads = 2;

  TempDir dir;
  TRawFileSignal<short> signal{(dir / "00000001.ecg").string(), leads, 250, 4096, FileMode::create};
  TRawFileBeatList beats{&signal, (dir / "00000001.beats").string(), FileMode::create};
  TRawFileBeatClassification classes{&signal, &beats, (dir / "00000001.class").string(), FileMode::create};

  // A class with the id and, unless empty, the label.
  TBeatClass* addClass(int id, const std::string& label) {
    TBeatClass* c = classes.createClass(id);
    if (!label.empty()) classes.labelClass(id, label);
    return c;
  }
};

// Class ids of the symbols of the sequence tables: N normal (1), V ventricular (2),
// S supraventricular (3), O other (4), U a class never labelled (5), X unclassified (0),
// ? an id the store does not hold (9).
struct SymbolClasses : StoredFiles {
  SymbolClasses() {
    addClass(1, "Normal");
    addClass(2, "Ventricular");
    addClass(3, "Supraventricular");
    addClass(4, "Otro");
    addClass(5, "");
  }

  static int classOf(char symbol) {
    switch (symbol) {
      case 'N':
        return 1;
      case 'V':
        return 2;
      case 'S':
        return 3;
      case 'O':
        return 4;
      case 'U':
        return 5;
      case '?':
        return 9;
      default:
        return 0;
    }
  }

  // Beat k of the sequence at time k * spacing, 0.25 s long.
  std::vector<TBeat> beatsOf(std::string_view symbols, double spacing = 1.0) {
    std::vector<TBeat> result;
    for (size_t k = 0; k < symbols.size(); ++k) {
      TBeat beat(static_cast<int>(k), &signal);
      beat.time = static_cast<double>(k) * spacing;
      beat.duration = 0.25;
      beat.classId = classOf(symbols[k]);
      result.push_back(beat);
    }
    return result;
  }

  // Writes beat k of the sequence to the beat file with its fiducial point at 1 + k *
  // spacing s in both leads (R wave 50 ms later in lead 0 only) and RR = mean RR =
  // spacing, and enters it in its class. D is a deleted beat; ? gets class id 9.
  void addBeats(std::string_view symbols, double spacing = 0.8) {
    for (const char symbol : symbols) {
      const double fiducial = 1.0 + beats.getCount() * spacing;
      TBeat beat(0, &signal);
      beat.time = fiducial - 0.1;
      beat.duration = 0.6;
      beat.setGlobalValue(TBeat::rrInterval, spacing);
      beat.setGlobalValue(TBeat::meanRR, spacing);
      beat.setGlobalValue(TBeat::heartRate, 60 / spacing);
      for (int lead = 0; lead < leads; ++lead) beat.setMeasure(lead, TBeat::fiducialTime, fiducial);
      beat.setMeasure(0, TBeat::rWaveTime, fiducial + 0.05);
      beat.classId = symbol == '?' ? 9 : 0;
      const int index = beats.addBeat(beat);
      if (symbol == 'D') {
        beats.deleteBeat(index);
        classes.getDeletedClass()->addBeat(index);
      } else if (symbol == 'X') {
        classes.getUnclassifiedClass()->addBeat(index);
      } else if (symbol != '?') {
        classes.getClass(classOf(symbol))->addBeat(index);
      }
    }
  }

  void feed(TErgoAnalysis& analysis, const std::vector<TBeat>& sequence) {
    analysis.begin(&classes);
    for (const TBeat& beat : sequence) analysis.processBeat(beat);
    analysis.finish();
  }
};

template <class T>
T& result(const TErgoAnalysis& analysis, const std::string& name) {
  T* found = dynamic_cast<T*>(analysis.results.getResult(name));
  if (!found) throw std::runtime_error("no result " + name);
  return *found;
}

inline double value(const TErgoAnalysis& analysis, const std::string& name) {
  return result<TValue>(analysis, name).value;
}

inline const std::vector<TEvent>& events(const TErgoAnalysis& analysis, const std::string& name) {
  return result<TEventList>(analysis, name).events;
}

inline double groupSum(const TErgoAnalysis& analysis, const std::string& name) {
  const TGroupTrend& trend = result<TGroupTrend>(analysis, name);
  double sum = 0;
  for (int i = 0; i < trend.getCount(); ++i) sum += trend.getValue(i);
  return sum;
}

inline double group(const TErgoAnalysis& analysis, const std::string& name, int i) {
  return result<TGroupTrend>(analysis, name).getValue(i);
}

// Start, duration and value of each event.
struct Span {
  double start;
  double duration;
  double value;
  friend bool operator==(const Span&, const Span&) = default;
  friend void PrintTo(const Span& s, std::ostream* os) {
    *os << "(" << s.start << ", " << s.duration << ", " << s.value << ")";
  }
};

inline std::vector<Span> spans(const std::vector<TEvent>& list) {
  std::vector<Span> result;
  for (const TEvent& e : list) result.push_back({e.start, e.duration, e.value});
  return result;
}

}  // namespace analysistest
