/*
 * Tests importing recordings from a folder into the database through the import window's buttons
 * and list. The fixture records study 1; the tests copy its files under other names into a
 * recordings folder, damage some, and show the form, which scans the folder last stored in the
 * settings. That folder must therefore be stored before show(). An import is judged by the
 * messages collected through the replaced prompts, the study numbers in the database and the files
 * in its data folder.
 */
#include "TFormImport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "../StudyFixture.h"
#include "IniSettings.h"
#include "TestApplication.h"
#include "WorkstationLocale.h"

namespace {

namespace fs = std::filesystem;

// Study 1 of Ana Peña recorded in the database; a folder of recordings beside it.
class ImportTest : public StudyFixture {
 protected:
  ImportTest() {
    testApplication();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    // Redirected before the form exists, so the last folder is read from and written to the test's
    // temporary folder instead of the user's settings.
    IniSettings::setRoot(temp / "settings");
    ergoDatabase = &open();
    TErgoStudy* study = newStudy(*db, "Ana");
    appendSamples(*study, 250);
    addBeats(*study, 3);
    db->saveStudy(*study);
    db->closeStudy(study);
    fs::create_directories(recordings());
    form = std::make_unique<TFormImport>();
    // The prompts are replaced so that no message box or folder dialog stops the test; texts and
    // start folders are collected, and an empty chosenFolder stands for a cancelled choice.
    form->prompts().message = [this](const QString& text) { messages.push_back(text); };
    form->prompts().folder = [this](const QString& start) {
      startFolders.push_back(start);
      return chosenFolder;
    };
  }
  ~ImportTest() override {
    // The form goes first: its prompts write to messages and startFolders, which are declared
    // after it and would otherwise be destroyed before it. The database pointer is cleared only
    // once the form is gone.
    form.reset();
    ergoDatabase = nullptr;
    QLocale::setDefault(QLocale::c());
  }

  fs::path recordings() const { return temp / "grabaciones"; }
  // Study 1's files as "<base>.*" in the folder, its header's recording time replaced.
  void copyStudy(const std::string& base, const std::string& recorded = "20240311093512") const {
    for (const char* extension : {".study", ".ecg", ".beats", ".class"})
      fs::copy_file(path(std::string("00000001") + extension), recordings() / (base + extension));
    std::string samples = read("00000001.ecg");
    const std::string element = "<recordingDateTime>20240311093512</recordingDateTime>";
    // Only this element changes. Were it absent, find would give npos and replace would throw,
    // failing the test instead of going on with an unchanged header.
    samples.replace(samples.find(element), element.size(),
                    "<recordingDateTime>" + recorded + "</recordingDateTime>");
    // Comes after the loop because copy_file refuses an existing target; binary mode keeps the
    // sample bytes from being translated.
    std::ofstream(recordings() / (base + ".ecg"), std::ios::binary) << samples;
  }
  void setLastLocation(const fs::path& folder) {
    IniSettings(IniSettings::fileForKey(TFormImport::registryKey))
        .write("FormImport", "LastLocation", folder.string());
  }
  std::optional<std::string> lastLocation() {
    return IniSettings(IniSettings::fileForKey(TFormImport::registryKey)).read("FormImport", "LastLocation");
  }

  QTreeWidget* list() { return form->findChild<QTreeWidget*>("fileList"); }
  QString label(const char* name) { return form->findChild<QLabel*>(name)->text(); }
  std::vector<std::vector<QString>> rows() {
    std::vector<std::vector<QString>> texts;
    for (int row = 0; row < list()->topLevelItemCount(); ++row)
      texts.push_back({list()->topLevelItem(row)->text(0), list()->topLevelItem(row)->text(1),
                       list()->topLevelItem(row)->text(2)});
    return texts;
  }
  void select(std::initializer_list<int> selected) {
    list()->clearSelection();
    for (const int row : selected) list()->topLevelItem(row)->setSelected(true);
  }
  std::vector<int> studyIds() {
    std::vector<int> ids;
    StudyRecord record;
    for (bool more = db->firstStudy(record); more; more = db->nextStudy(record)) ids.push_back(record.id);
    return ids;
  }
  std::vector<std::string> dataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dataFolder()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<TFormImport> form;
  std::vector<QString> messages;
  std::vector<QString> startFolders;
  QString chosenFolder;
};

// Only a readable header with a valid date gives a row. The date of zeros and the truncated header
// are passed over, named in the label with the reasons in its tooltip, and do not stop the good
// study from being imported.
TEST_F(ImportTest, AFolderWithAGoodStudyADamagedHeaderAndANullDate) {
  copyStudy("bueno");
  copyStudy("cero", "00000000000000");
  std::ofstream(recordings() / "dañado.ecg") << "<ergoFile><patient><name>Eva";
  setLastLocation(recordings());
  form->show();

  const QString recorded =
      QLocale().toString(QDateTime(QDate(2024, 3, 11), QTime(9, 35, 12)),
                         workstationShortDateFormat() + ' ' + workstationShortTimeFormat());
  EXPECT_EQ(rows(), (std::vector<std::vector<QString>>{{"bueno.ecg", "Ana Peña", recorded}}));
  EXPECT_EQ(label("labelImportDir"), QString::fromStdString(recordings().string()));
  EXPECT_EQ(label("labelPassedOver"), "Archivos omitidos: cero.ecg, dañado.ecg");
  EXPECT_EQ(form->findChild<QLabel*>("labelPassedOver")->toolTip(),
            "cero.ecg: fecha de grabación no válida: 00000000000000\ndañado.ecg: cabecera dañada");

  select({0});
  QTest::mouseClick(form->findChild<QPushButton*>("btImport"), Qt::LeftButton);
  EXPECT_EQ(messages, std::vector<QString>{"Los estudios han sido importados"});
  EXPECT_EQ(studyIds(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(list()->topLevelItem(0)->isSelected());
  EXPECT_EQ(rows().size(), 1u);  // the list is not scanned again
  PatientRecord patient;
  ASSERT_TRUE(db->findPatient(2, patient));
  EXPECT_EQ(patient.name.str(), "Ana");
  // The number in the header is rewritten from 1 to 2, while the beats are taken over byte for
  // byte.
  EXPECT_NE(read("00000002.ecg").find("<studyID>2</studyID>"), std::string::npos);
  EXPECT_EQ(read("00000002.beats"), read("00000001.beats"));
}

// Two of four studies fail, one without its study document and one whose document is not well
// formed. A failure must neither stop the studies after it nor use up a number: a-bueno becomes 2
// and d-bueno 3.
TEST_F(ImportTest, OnlyRegisteredStudiesAreCountedAndFailedOnesLeaveNoFiles) {
  copyStudy("a-bueno");
  copyStudy("b-sin-estudio");
  fs::remove(recordings() / "b-sin-estudio.study");
  copyStudy("c-estudio-dañado");
  std::ofstream(recordings() / "c-estudio-dañado.study") << "<ergoStudy>";
  copyStudy("d-bueno");
  setLastLocation(recordings());
  form->show();
  const std::vector<std::string> before = dataFiles();

  // Ctrl adds the first row to the others; the double click then imports all four.
  select({1, 2, 3});
  const QPoint first = list()->visualItemRect(list()->topLevelItem(0)).center();
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
  ASSERT_EQ(list()->selectedItems().size(), 4);
  QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(messages[0].startsWith("Error al cargar estudio de archivo: ")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("b-sin-estudio.*")) << messages[0].toStdString();
  // Each study not taken is told with why.
  EXPECT_EQ(messages[1], "Error al cargar estudio de archivo: El archivo \"" +
                             QString::fromStdString((recordings() / "c-estudio-dañado.study").string()) +
                             "\" no se pudo leer (no es un documento XML bien formado).");
  EXPECT_EQ(messages[2],
            "Se importaron 2 de 4 estudios. No se importaron: b-sin-estudio.ecg, c-estudio-dañado.ecg");
  EXPECT_EQ(studyIds(), (std::vector<int>{1, 2, 3}));
  std::vector<std::string> expected = before;
  // Seven files for each of the two imports, 14 names in all, although copyStudy supplied four for
  // each study: the averages, events and report files come from the import itself.
  for (const char* extension : {".averages", ".beats", ".class", ".ecg", ".events", ".report", ".study"})
    for (const char* number : {"00000002", "00000003"}) expected.push_back(number + std::string(extension));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dataFiles(), expected);
}

TEST_F(ImportTest, TheFolderChosenLastIsKeptAcrossWindows) {
  copyStudy("bueno");
  const QByteArray home = qgetenv("HOME");
  // With no folder stored the form opens on HOME, here a folder that cannot be read. The variable
  // is changed only around show() and put back at once.
  qputenv("HOME", QByteArray::fromStdString((temp / "home").string()));
  form->show();
  qputenv("HOME", home);
  EXPECT_EQ(label("labelImportDir"), QString::fromStdString((temp / "home").string()));
  EXPECT_TRUE(label("labelPassedOver")
                  .startsWith(QString::fromStdString("RecordingScan : no se pudo leer la carpeta \"" +
                                                     (temp / "home").string() + "\": ")));
  EXPECT_EQ(rows().size(), 0u);

  // A cancelled choice stores nothing and leaves the folder as it was, so the second search starts
  // from HOME again.
  chosenFolder.clear();
  QTest::mouseClick(form->findChild<QPushButton*>("btSearch"), Qt::LeftButton);
  EXPECT_EQ(lastLocation(), std::nullopt);
  chosenFolder = QString::fromStdString(recordings().string());
  QTest::mouseClick(form->findChild<QPushButton*>("btSearch"), Qt::LeftButton);
  EXPECT_EQ(startFolders, std::vector<QString>(2, QString::fromStdString((temp / "home").string())));
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(lastLocation(), recordings().string());
  EXPECT_EQ(label("labelPassedOver"), "");

  // The main window's action: the window opens modally on that folder and Close ends it.
  form = std::make_unique<TFormImport>();
  size_t listed = 0;
  // Queued before execute(), which blocks until the window closes; the timer fires inside its
  // event loop. The rows are counted there, and listed being 1 afterwards also shows that these
  // steps ran.
  QTimer::singleShot(0, form.get(), [&] {
    listed = rows().size();
    EXPECT_EQ(label("labelImportDir"), chosenFolder);
    QTest::mouseClick(form->findChild<QPushButton*>("btClose"), Qt::LeftButton);
  });
  form->execute();
  EXPECT_EQ(listed, 1u);
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
