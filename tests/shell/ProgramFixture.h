#pragma once
// The program's forms over a temporary data folder and settings file (the desktop's data and
// configuration folders point into a temporary folder), with a recorded study in it.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <filesystem>
#include <fstream>

#include "IniSettings.h"
#include "ProgramForms.h"
#include "StartupLabels.h"
#include "StudyFixture.h"
#include "TMainForm.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "Translation.h"

class ProgramFixture : public ::testing::Test {
 protected:
  ProgramFixture() {
    testApplication();
    useStartupLabels();
    i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
  }
  ~ProgramFixture() override {
    destroyProgramForms();
    i18n::setLanguage("es");
    i18n::setLocaleFolder({});
  }

  std::filesystem::path dataFolder() const { return TVclErgoDatabase::defaultDataFolder(); }

  void setSetting(const std::string& key, const std::string& value) {
    IniSettings settings(TVclErgoDatabase::defaultSettingsFile());
    settings.write("Config", key, value);
  }

  // The text of a PDF file as pdftotext reads it.
  static QByteArray pdfText(const std::filesystem::path& file) {
    QProcess reader;
    reader.start("pdftotext", {QString::fromStdString(file.string()), "-"});
    reader.waitForFinished();
    return reader.readAllStandardOutput();
  }

  // A recorded, processed study with samples and beats; its number.
  int storeStudy() {
    TVclErgoDatabase database(dataFolder(), TVclErgoDatabase::defaultSettingsFile());
    PatientRecord patient;
    patient.name = "Ana";
    patient.surname = "Paz";
    database.addPatient(patient);
    StudyRecord record = acquisitionRecord();
    record.status = TErgoStudy::processedStudy;
    TErgoStudy* study = database.createStudy(record);
    std::vector<std::vector<short>> samples(13, std::vector<short>(2500, 0));
    std::vector<const short*> channels;
    for (auto& channel : samples) channels.push_back(channel.data());
    study->signal->appendChannels(channels.data(), 2500);
    for (int i = 0; i < 10; ++i) {
      TBeat beat(i, study->signal);
      beat.time = 0.5 + 0.8 * i;
      beat.duration = 0.1;
      study->beatList->addBeat(beat);
    }
    const int id = study->id;
    database.saveStudy(*study);
    database.closeStudy(study);
    return id;
  }

  // The entries of a menu as the user sees them (hidden ones left out).
  static QStringList visibleEntries(QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions())
      if (action->isVisible()) entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
  }

  TempDir home;
};
