/*
 * Takes queue names from Qt as UTF-8 and opens a name as a CupsPrintQueue without checking that
 * the machine has such a queue.
 */
#include "CupsPrintQueues.h"

#include <QPrinterInfo>

#include "CupsPrintQueue.h"

std::vector<std::string> CupsPrintQueues::names() const {
  std::vector<std::string> known;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) known.push_back(name.toStdString());
  return known;
}

std::string CupsPrintQueues::defaultName() const {
  return QPrinterInfo::defaultPrinterName().toStdString();
}

std::shared_ptr<PrintQueue> CupsPrintQueues::open(const std::string& name) {
  return std::make_shared<CupsPrintQueue>(name);
}
