#include "TVclErgoDatabase.h"

#include <QStandardPaths>
#include <iostream>

#include "DataFolderLock.h"
#include "IniSettings.h"
#include "TXmlFileErgoReportData.h"
#include "XmlStore.h"

std::filesystem::path TVclErgoDatabase::defaultDataFolder() {
  const std::filesystem::path base =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
  return base / "Dorlenta" / "OndrelixECG";
}

std::filesystem::path TVclErgoDatabase::defaultSettingsFile() {
  return IniSettings::fileForKey(settingsKey);
}

TVclErgoDatabase::TVclErgoDatabase(const std::filesystem::path& dataFolder,
                                   const std::filesystem::path& settingsFile)
    : dataFolder(dataFolder), settings(std::make_unique<IniSettings>(settingsFile)) {
  std::filesystem::create_directories(dataFolder);
  folderLock = std::make_unique<DataFolderLock>(dataFolder);
  loadCatalogue("STUDIES", [this] { loadStudyIndex(); });
  loadCatalogue("PATIENTS", [this] { loadPatientIndex(); });
  loadCatalogue("PROTOCOLS", [this] { loadProtocols(); });
  loadCatalogue("RISKFACTORS", [this] { loadRiskFactors(); });
  loadCatalogue("HEADINGS", [this] { loadHeadings(); });
  loadCatalogue("ACQTEMPLATES", [this] { loadAcqTemplates(); });
  loadCatalogue("COLORS", [this] { loadColors(); });
  loadCatalogue("AUXTABLES", [this] { loadAuxTables(); });

  const std::filesystem::path options = file("DefaultReportOptions");
  if (std::filesystem::exists(options)) {
    try {
      defaultReportOptions = std::make_unique<TXmlFileErgoReportData>(options.string(), false);
    } catch (const ErgoError& error) {
      const std::filesystem::path aside = xmlstore::setAside(options);
      note("\"DefaultReportOptions\" no se pudo leer (" + std::string(error.what()) +
           "); se guardó aparte como \"" + aside.filename().string() + "\".");
    }
  }
  if (!defaultReportOptions)
    defaultReportOptions = std::make_unique<TXmlFileErgoReportData>(options.string(), true);
  setConfigReader(this);
}

TVclErgoDatabase::~TVclErgoDatabase() {
  if (configReader() == this) setConfigReader(nullptr);
  try {
    defaultReportOptions->save();
  } catch (const std::exception& error) {
    std::clog << "Ondrelix ECG: " << error.what() << '\n';
  }
}

template <class Loader>
void TVclErgoDatabase::loadCatalogue(const std::string& name, Loader loader) {
  try {
    loader();
  } catch (const XmlParseError& error) {
    const std::filesystem::path aside = xmlstore::setAside(file(name));
    note("El catálogo \"" + name + "\" no se pudo leer (" + error.what() + "); se guardó aparte como \"" +
         aside.filename().string() + "\".");
  }
}

void TVclErgoDatabase::note(const std::string& text) {
  notes.push_back(text);
  std::clog << "Ondrelix ECG: " << text << '\n';
}

void TVclErgoDatabase::setDefaultReportOption(const std::string& key, const std::string& value) {
  defaultReportOptions->setOption(key, value);
}

std::string TVclErgoDatabase::getDefaultReportOption(const std::string& key) {
  return defaultReportOptions->getOption(key);
}
