#pragma once
// The class store of a stored study: its beat classes in memory and in the ".class"
// file, a sequence of little-endian class records (deleted class, unclassified class,
// then every class in ascending id order) that is read once at construction and
// rewritten whole by save() and by the destructor.
// FileMode::open reads an existing file, FileMode::create creates or truncates it.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "FileMode.h"
#include "TBeatClassification.h"

class TRawFileBeatClassification : public TBeatClassification {
 public:
  static constexpr int labelFieldSize = 64;

  // A damaged file (a record cut short, a count or length beyond the file, a label
  // without its terminating zero, a class id given twice) raises a message naming it; a
  // file whose members are not beats of the beat list, or a beat given twice, raises
  // FileMismatch.
  TRawFileBeatClassification(TSignal* signal, TBeatList* beatList, const std::string& path, FileMode mode);
  // Writes nothing: what was not saved is lost.
  ~TRawFileBeatClassification() override = default;

  int getClassCount() const override { return static_cast<int>(classes.size()); }
  // Null for an id without a class, also for 0 and -1.
  TBeatClass* getClass(int id) override;
  // An id that has a class already gets that class back.
  TBeatClass* createClass(int id) override;
  TBeatClass* createNewClass() override;
  void mergeClasses(int into, int from) override;
  // The member beats' records are not touched.
  void deleteClass(int id) override;
  TBeatClass* firstClass() override;
  TBeatClass* nextClass() override;
  TBeatClass* getUnclassifiedClass() override { return &unclassified; }
  TBeatClass* getDeletedClass() override { return &deleted; }
  // Writes a new file beside the old one, syncs it and puts it in its place once
  // complete; a failure raises a message naming the file and the system's reason, and
  // leaves the old file as it was.
  void save() override;

  // Whether the file read had classes and none was labelled: a classification whose
  // labels never reached the file.
  bool labelsLost() const { return unlabelledFile; }
  // Gives every beat the class the file holds it in, after a save that failed: beat and
  // class files then agree again. A file that cannot be read changes nothing.
  void matchBeatsToFile();
  // Gives every class the beats whose records carry its id, after edits of the beat file
  // that never reached the class file: a member whose record carries another id leaves its
  // class; a beat carrying 0 or the id of a class is added to it, one carrying the id of
  // a class the file lacks joins the unclassified class, one carrying -1 that a class held
  // joins the deleted class. A rejected beat (-1) in no class agrees. Classes emptied go.
  // Returns how many beats were moved.
  int matchClassesToBeats();

 private:
  void readAllClasses(std::FILE* file);

  std::string path;
  std::map<int, std::unique_ptr<TBeatClass>> classes;
  TBeatClass unclassified;
  TBeatClass deleted;
  int highestId = 0;
  bool unlabelledFile = false;
  long long cursor = 0;  // smallest id that nextClass may return
};
