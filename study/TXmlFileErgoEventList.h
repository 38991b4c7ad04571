#pragma once
// The events of a study in its ".events" XML file (root "ergoEventList", ISO-8859-1).
// Read at construction with FileMode::open, written empty at once with FileMode::create,
// and written on every save and, when what it holds changed, at destruction, each time whole
// beside the old file and then renamed over it.
#include <memory>
#include <string>
#include <vector>

#include "FileMode.h"
#include "TErgoEventList.h"

namespace pugi {
class xml_document;
}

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
  void build(pugi::xml_document& document) const;

  TSignal* signal;
  std::string path;
  std::vector<std::unique_ptr<TErgoEvent>> events;
};
