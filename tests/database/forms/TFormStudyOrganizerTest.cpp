/*
 * Tests the window that lists studies, sorts and deletes them, and moves them to and from zip
 * archives. The fixture fills a database with five studies that differ in status, patient and
 * date, replaces the form's prompts with members the tests set or read, and shows the form. The
 * tests then select rows, run the Execute methods directly and check the messages, the listed
 * numbers and the files on disk. Rows are not study numbers: rows 0 to 3 start as studies 1, 3, 4
 * and 5, and sorting changes that.
 */
#include "TFormStudyOrganizer.h"
#include "WorkstationLocale.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "../StudyFixture.h"
#include "ModalSteps.h"
#include "TRawFileSignal.h"
#include "TZipFileCreator.h"
#include "TZipFileExtractor.h"

namespace {

namespace fs = std::filesystem;

// Binary, so nothing is translated; a file that cannot be opened gives an empty string, so a match
// with known content also shows that it exists.
std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Studies 1 Ana Pérez (processed), 2 Eva Gómez (new, not listed), 3 Luis Arce (acquired),
// 4 whose patient is missing (processed; its recording names nobody either), 5 Ñoño Zapata (processed, no
// valid date).
class OrganizerTest : public StudyFixture {
 protected:
  OrganizerTest() {
    testApplication();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    ergoDatabase = &open();
    // The order matters: numbers are given from 1 as studies are added, and the tests use them as
    // constants.
    addStudy("Ana", "Pérez", TErgoStudy::processedStudy, "20240311093000", 300);
    addStudy("Eva", "Gómez", TErgoStudy::newStudy, "20240312100000", 0);
    addStudy("Luis", "Arce", TErgoStudy::acquiredStudy, "20240313111500", 200);
    addStudy("", "", TErgoStudy::processedStudy, "20240301080000", 100);
    // Removes the patient but leaves study 4, whose row must then show "--" for both names.
    db->deletePatient(4);
    addStudy("Ñoño", "Zapata", TErgoStudy::processedStudy, "2024", 100);
    form = std::make_unique<TFormStudyOrganizer>();
    form->prompts().message = [this](const QString& text) { messages.push_back(text); };
    // The question goes to messages as well, so a confirmed delete adds two texts: the question
    // and the result.
    form->prompts().confirm = [this](const QString& text, const QString&) {
      messages.push_back(text);
      return answerYes;
    };
    form->prompts().archiveToSave = [this](const QString& proposed) {
      proposedNames.push_back(proposed);
      return saveAs;
    };
    form->prompts().archiveToLoad = [this] { return loadFrom; };
    form->show();
  }
  ~OrganizerTest() override {
    // The form is destroyed before the members its prompts refer to, and studies still open are
    // closed while the database is still set.
    form.reset();
    for (TErgoStudy* study : opened) db->closeStudy(study);
    ergoDatabase = nullptr;
    QLocale::setDefault(QLocale::c());
  }

  // Adds one patient and one study, so both carry the same number, which deletePatient(4) and
  // findPatient(1) rely on. Samples and status must be in place before saveStudy, and the study is
  // closed because delete and archive refuse an open one.
  void addStudy(const std::string& name, const std::string& surname, int status, const std::string& date,
                int frames) {
    PatientRecord p = patient(name);
    p.surname = surname;
    db->addPatient(p);
    StudyRecord record = acquisition();
    record.studyDateTime = date;
    TErgoStudy* study = db->createStudy(record);
    appendSamples(*study, frames, study->id);
    study->status = status;
    db->saveStudy(*study);
    db->closeStudy(study);
  }

  QTreeView* list() { return form->findChild<QTreeView*>("listStudies"); }
  QString cell(int row, int column) { return list()->model()->index(row, column).data().toString(); }
  // In the displayed order, so it shows the sorting as well as the content.
  std::vector<int> numbers() {
    std::vector<int> ids;
    for (const StudyRow& row : form->studies().rows()) ids.push_back(row.id);
    return ids;
  }
  void select(std::initializer_list<int> rows) {
    list()->clearSelection();
    for (const int row : rows)
      list()->selectionModel()->select(list()->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  int rowOf(int id) {
    const std::vector<int> ids = numbers();
    return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
  }
  // The section position is in viewport coordinates; the click lands 5 pixels inside its left
  // edge, halfway down.
  void clickHeader(int column) {
    QHeaderView* header = list()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }
  bool buttonEnabled(const char* name) { return form->findChild<QPushButton*>(name)->isEnabled(); }
  // Puts the channels one after another in a single sequence for comparing. The study is closed
  // again so that reading it does not block a later delete or save.
  std::vector<short> samples(TVclErgoDatabase& database, int id) {
    TErgoStudy* study = database.openStudy(id);
    std::vector<short> values;
    for (int c = 0; c < study->signal->getChannelCount(); ++c)
      for (int i = 0; i < study->signal->getSampleCount(); ++i)
        values.push_back(static_cast<short>(study->signal->getSample(c, i)));
    database.closeStudy(study);
    return values;
  }

  std::unique_ptr<TFormStudyOrganizer> form;
  std::vector<QString> messages;
  std::vector<QString> proposedNames;
  // Studies a test holds open, kept here so that the destructor closes them even when an ASSERT
  // leaves the test early.
  std::vector<TErgoStudy*> opened;
  bool answerYes = true;
  QString saveAs;
  QString loadFrom;
};

// Study 2, still new, is left out. Missing patient names read "--", and the date "2024", too short
// to be one, gives an empty cell.
TEST_F(OrganizerTest, ListsTheAcquiredAndProcessedStudiesInIndexOrder) {
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 4, 5}));
  const QString format = workstationShortDateFormat() + ' ' + workstationShortTimeFormat();
  const QString shown = QLocale().toString(QDateTime(QDate(2024, 3, 11), QTime(9, 30)), format);
  const std::vector<std::vector<QString>> expected = {
      {"1", "Pérez", "Ana", shown, "Procesado"},
      {"3", "Arce", "Luis", QLocale().toString(QDateTime(QDate(2024, 3, 13), QTime(11, 15)), format),
       "Adquirido"},
      {"4", "--", "--", QLocale().toString(QDateTime(QDate(2024, 3, 1), QTime(8, 0)), format), "Procesado"},
      {"5", "Zapata", "Ñoño", "", "Procesado"},
  };
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(cell(row, column), expected[row][column]) << row << ", " << column;
  EXPECT_FALSE(buttonEnabled("btDelete"));
  EXPECT_FALSE(buttonEnabled("btArchiveSave"));
  EXPECT_TRUE(buttonEnabled("btArchiveLoad"));
  select({0});
  EXPECT_TRUE(buttonEnabled("btDelete"));
  EXPECT_TRUE(buttonEnabled("btArchiveSave"));
}

TEST_F(OrganizerTest, HeaderClicksSortTheList) {
  struct Step {
    int column;
    std::vector<int> order;
  };
  // Each step starts from the order and direction the one before left. In the last, studies 4, 1
  // and 3 follow as 1, 11 and 13 March, while 5 stays in front, where the surname sort had put it.
  const Step steps[] = {
      {0, {1, 3, 4, 5}},                     // shown sorted by number with direction +1: the click turns it
      {0, {5, 4, 3, 1}}, {1, {4, 3, 1, 5}},  // another column keeps the direction: alphabetical, "--" first
      {1, {5, 1, 3, 4}}, {3, {5, 4, 1, 3}},  // direction -1: earliest first; no date compares equal to any
  };
  for (const Step& step : steps) {
    clickHeader(step.column);
    EXPECT_EQ(numbers(), step.order) << "column " << step.column;
  }
  // The steps end with direction -1. Showing again must restore +1: without that, the click on the
  // surname would give 5, 1, 3, 4.
  form->hide();
  form->show();
  clickHeader(1);
  EXPECT_EQ(numbers(), (std::vector<int>{4, 3, 1, 5})) << "a first click on another column after showing";
}

TEST_F(OrganizerTest, ProposedArchiveNames) {
  select({0});
  EXPECT_EQ(form->proposedArchiveName(), "Archivo Ergometria_[Ana Pérez].zip");
  select({2});
  EXPECT_EQ(form->proposedArchiveName(), "Archivo Ergometria_[-- --].zip");
  // Three patients are named; the fourth, Zapata, becomes "_etc".
  select({0, 1, 2, 3});
  EXPECT_EQ(form->proposedArchiveName(), "Archivo Ergometria_[Ana Pérez]_[Luis Arce]_[-- --]_etc.zip");
}

TEST_F(OrganizerTest, DeleteRefusesOpenStudiesAsksAndRebuildsTheIndexes) {
  opened.push_back(db->openStudy(3));
  // Rows 0 and 1 are studies 1 and 3. Study 3 is open, so the whole delete is refused and study 1
  // keeps its files too.
  select({0, 1});
  form->ActionDeleteExecute();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith("El estudio seleccionado se encuentra abierto en edición.\n"));
  EXPECT_TRUE(fs::exists(path("00000001.ecg")));

  db->closeStudy(opened.back());
  opened.clear();
  answerYes = false;
  select({0, 1, 2});
  form->ActionDeleteExecute();
  EXPECT_EQ(messages.back(),
            "ATENCIÓN: se eliminarán los ECG y todos los archivos asociados a los 3 estudios seleccionados. "
            "¿Desea eliminar estos 3 estudios?");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 4, 5}));

  answerYes = true;
  // Runs on the selection left from the declined question: studies 1, 3 and 4.
  form->ActionDeleteExecute();
  EXPECT_EQ(messages.back(), "Se eliminaron 3 estudios.");
  ASSERT_EQ(numbers(), (std::vector<int>{5}));
  for (const char* name :
       {"00000001.study", "00000001.ecg", "00000003.study", "00000003.ecg", "00000004.ecg"})
    EXPECT_FALSE(fs::exists(path(name))) << name;
  PatientRecord patient;
  EXPECT_FALSE(db->findPatient(1, patient)) << "the rebuilt patient list drops the deleted study's patient";
  EXPECT_TRUE(db->findPatient(5, patient));

  int rebuilds = 0;
  // Counts the calls instead of rebuilding: one delete must ask for exactly one rebuild.
  form->setIndexRebuild([&] { ++rebuilds; });
  select({rowOf(5)});
  const size_t asked = messages.size();
  form->ActionDeleteExecute();
  EXPECT_EQ(rebuilds, 1);
  EXPECT_TRUE(numbers().empty());
  ASSERT_EQ(messages.size(), asked + 2);
  EXPECT_EQ(messages[asked],
            "ATENCIÓN: se eliminará el ECG y todos los archivos asociados al estudio seleccionado. ¿Desea "
            "eliminar este estudio?");
  EXPECT_EQ(messages[asked + 1], "Se eliminó el estudio seleccionado.");
}

TEST_F(OrganizerTest, ArchiveSaveAndRestoreRoundTrip) {
  clickHeader(1);  // by surname: --, Arce, Pérez, Zapata
  // Studies 3 and 1, in this order, which sets both the names in the proposed file and the numbers
  // given on restore.
  select({1, 2});
  saveAs = QString::fromStdString((temp / "copia.zip").string());
  // An open study stops the save before a file name is asked for, and the selection stays for the
  // next try.
  opened.push_back(db->openStudy(1));
  form->ActionArchiveSaveExecute();
  EXPECT_EQ(messages.back(),
            "El estudio seleccionado se encuentra abierto en edición, ciérrelo y vuelva a intentar");
  EXPECT_TRUE(list()->selectionModel()->hasSelection()) << "the selection is kept";
  EXPECT_TRUE(proposedNames.empty());
  db->closeStudy(opened.back());
  opened.clear();

  form->ActionArchiveSaveExecute();
  ASSERT_EQ(proposedNames.size(), 1u);
  EXPECT_EQ(proposedNames[0], "Archivo Ergometria_[Luis Arce]_[Ana Pérez].zip");
  EXPECT_EQ(messages.back(), "Los 2 estudios se guardaron en el archivo " + saveAs);
  EXPECT_FALSE(list()->selectionModel()->hasSelection());
  EXPECT_FALSE(fs::exists(temp / "copia.zip.partial"));

  loadFrom = saveAs;
  form->ActionArchiveLoadExecute();
  EXPECT_EQ(messages.back(), "Estudios recuperados con los números 6, 7");
  // Restored studies get new numbers beside the old ones, 6 from study 3 and 7 from study 1. The
  // list is back in number order, which puts them in rows 4 and 5.
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 4, 5, 6, 7}));
  EXPECT_EQ(cell(4, 1), "Arce");
  EXPECT_EQ(cell(5, 1), "Pérez");
  EXPECT_EQ(samples(*db, 6), samples(*db, 3));
  EXPECT_EQ(samples(*db, 7), samples(*db, 1));
  // Without this, two studies with no samples would also compare equal.
  EXPECT_FALSE(samples(*db, 7).empty());
}

TEST_F(OrganizerTest, AFailedSaveNamesTheFileAndLeavesAnEarlierFileAsItWas) {
  saveAs = QString::fromStdString((temp / "copia.zip").string());
  // A file already under that name must survive the failed save unchanged, with no .partial file
  // left beside it.
  std::ofstream(temp / "copia.zip") << "earlier";
  fs::remove(path("00000001.report"));
  fs::create_directory(path("00000001.report"));  // cannot be read into the archive
  select({0});
  form->ActionArchiveSaveExecute();
  EXPECT_TRUE(messages.back().startsWith("Error al guardar estudio en archivo: \"" + saveAs + "\": "))
      << messages.back().toStdString();
  EXPECT_EQ(fileBytes(temp / "copia.zip"), "earlier");
  EXPECT_FALSE(fs::exists(temp / "copia.zip.partial"));

  // A folder that does not exist is an error, and the save must not create it.
  saveAs = QString::fromStdString((temp / "missing" / "copia.zip").string());
  select({1});
  form->ActionArchiveSaveExecute();
  EXPECT_TRUE(messages.back().startsWith("Error al guardar estudio en archivo: \"" + saveAs + "\": "))
      << messages.back().toStdString();
  EXPECT_FALSE(fs::exists(temp / "missing"));
}

// A restore gives every number it gave and names each study of the archive it did not take.
TEST_F(OrganizerTest, ARestoreTellsEveryNumberAndEachStudyItLeftOut) {
  // Studies 1 and 3, then a listed study whose document is missing from the archive.
  const fs::path archive = temp / "copia.zip";
  db->exportStudies({"1", "3"}, archive.string());
  {
    // Rebuilds the archive without study 3's document. The comment, which names the studies, still
    // lists both 1 and 3, so the restore looks for a study it cannot complete and must report it
    // while still taking study 1.
    TZipFileExtractor extractor(archive.string());
    TZipFileCreator creator;
    const fs::path staged = temp / "staged";
    fs::create_directories(staged);
    for (const std::string& name : extractor.GetFileNames()) {
      extractor.LocateAndExtractFile(name, (staged / name).string());
      if (!name.starts_with("00000003.study")) creator.AddFile((staged / name).string());
    }
    creator.SetComment("[ergoArchive]\nStudyID=1\nStudyID=3\n \n");
    creator.SaveToFile(archive.string());
  }
  loadFrom = QString::fromStdString(archive.string());
  form->ActionArchiveLoadExecute();
  EXPECT_EQ(messages.back(),
            "Estudio recuperado con el número 6\n\nNo se recuperó del archivo:\n"
            "el estudio 3: el archivo no contiene \"00000003.study\"");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 4, 5, 6}));
  // Taken after the successful restore: the two failures below must leave the data folder exactly
  // like this.
  const auto folderBefore = folderContents();

  // A study document that does not read gives no study: a failure, not the number 0.
  {
    std::ofstream(temp / "00000001.study") << "no es un documento";
    TZipFileCreator creator;
    creator.AddFile((temp / "00000001.study").string());
    creator.SetComment("[ergoArchive]\nStudyID=1\n \n");
    creator.SaveToFile((temp / "ilegible.zip").string());
  }
  loadFrom = QString::fromStdString((temp / "ilegible.zip").string());
  form->ActionArchiveLoadExecute();
  EXPECT_EQ(messages.back(),
            "Error al cargar estudio de archivo: \"" + loadFrom +
                "\": el archivo no contiene ningún estudio legible\n\nNo se recuperó del "
                "archivo:\nel estudio 1: \"00000001.study\": no es un documento XML bien formado");
  EXPECT_EQ(folderContents(), folderBefore);

  // Here not even the list of studies can be read, so the message gives the reason alone and names
  // no study as left out.
  std::ofstream(temp / "roto.zip") << "not a zip file";
  loadFrom = QString::fromStdString((temp / "roto.zip").string());
  form->ActionArchiveLoadExecute();
  EXPECT_EQ(messages.back(), "Error al cargar estudio de archivo: \"" + loadFrom + "\": El archivo \"" +
                                 loadFrom + "\" no es un archivo zip que se pueda leer.");
  EXPECT_EQ(folderContents(), folderBefore);
}

}  // namespace
