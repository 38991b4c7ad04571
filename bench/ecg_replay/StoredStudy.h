#pragma once
// The replayed recording and its beats as a study's sample and beat files in a
// temporary folder, classified off-line as the program does after a test: a wavelet
// transform over the stored samples, the clusterizer off-line, begin, classifyAll and
// end, with the class file of the study.
#include <memory>

#include "TRawFileBeatClassification.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TempDir.h"

class StoredStudy {
 public:
  // The samples as the live signal holds them: 10-bit counts over +-2 mV.
  StoredStudy(int channels, int rate);

  void append(const short* counts, int frames);
  void addBeat(const TBeat& beat) { beats.addBeat(beat); }

  // Sets the label texts as start-up does (once per process) and classifies.
  void classify();

  // The class id of beat i as the beat file holds it.
  int classOf(int i);
  // The class's basic type code; -1 for classes 0 and -1 and for unlabelled ones.
  int typeOf(int classId);
  int classCount() const { return store->getClassCount(); }
  TRawFileSignal<short>* signal() { return &samples; }
  TRawFileBeatList* beatList() { return &beats; }
  TRawFileBeatClassification* classification() { return store.get(); }
  double seconds() const { return classificationSeconds; }
  // Peak resident memory while classifying and resident memory before it, in MB.
  double peakMegabytes() const { return peakMB; }
  double startMegabytes() const { return startMB; }

 private:
  TempDir dir;
  TRawFileSignal<short> samples;
  TRawFileBeatList beats;
  std::unique_ptr<TRawFileBeatClassification> store;
  double classificationSeconds = 0;
  double peakMB = 0;
  double startMB = 0;
};
