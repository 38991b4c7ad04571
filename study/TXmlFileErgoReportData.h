#pragma once
// Report data in an XML file (root "ergoReport", ISO-8859-1): a study's ".report" or the
// database's "DefaultReportOptions". Only save() writes the file; the built-in option
// defaults are never written.
#include <map>
#include <string>

#include "TErgoReportData.h"

class TXmlFileErgoReportData : public TErgoReportData {
 public:
  // With `create` the file is written at once as an empty document; otherwise it is
  // read when it exists.
  TXmlFileErgoReportData(const std::string& path, bool create);

  bool hasUserData(const std::string& key) const override { return userData.contains(key); }
  std::string getUserData(const std::string& key) const override;
  void setUserData(const std::string& key, const std::string& value) override { userData[key] = value; }
  void eraseUserData(const std::string& key) override { userData.erase(key); }
  std::string getDefaultOption(const std::string& key) const override;
  std::string getOption(const std::string& key) const override;
  void setOption(const std::string& key, const std::string& value) override { options[key] = value; }
  void save() override;

 private:
  void initDefaultOptions();
  void load();

  std::string path;
  std::map<std::string, std::string> userData;
  std::map<std::string, std::string> options;
  std::map<std::string, std::string> defaults;
};
