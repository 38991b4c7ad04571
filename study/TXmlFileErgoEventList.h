#pragma once
// The events of a study in its ".events" XML file (root "ergoEventList", ISO-8859-1).
// Read at construction with FileMode::open, written empty at once with FileMode::create,
// and written on every save, each time whole beside the old file and then renamed over it.
// Destruction writes nothing: a failure there could not be told; whoever changes the events
// saves them.
#include <memory>
#include <string>
#include <vector>

#include "FileMode.h"
#include "TErgoEventList.h"

class TXmlFileErgoEventList : public TErgoEventList {
 public:
  TXmlFileErgoEventList(TSignal* signal, const std::string& path, FileMode mode);
  ~TXmlFileErgoEventList() override;
  TXmlFileErgoEventList(const TXmlFileErgoEventList&) = delete;
  TXmlFileErgoEventList& operator=(const TXmlFileErgoEventList&) = delete;

  int getCount() const override { return static_cast<int>(events.size()); }
  TErgoEvent* getEvent(int index) override;
  TErgoEvent* addEvent() override;
  void deleteEvent(int index) override;
  void save() override;

 private:
  void load();

  TSignal* signal;
  std::string path;
  std::vector<std::unique_ptr<TErgoEvent>> events;
};
