/*
 * Tests the study browser on a database of five small recordings with their patients. The fixture
 * creates the studies, then the form, and replaces the form's message box with a list of texts.
 * Tests type in the search box, click headers and buttons, and compare the study numbers in the
 * order shown. Tests that edit the index files close the database first and open it again before
 * showing the form, which fills its list at each showing. The default locale, the locale folder
 * and the global form and database pointers are shared by the whole process, so they are put back
 * afterwards.
 */
#include "TFormOpenStudy.h"
#include "WorkstationLocale.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "../../database/StudyFixture.h"
#include "ModalSteps.h"
#include "TFormStudyOrganizer.h"
#include "Translation.h"
#include "XmlStore.h"

namespace {

namespace fs = std::filesystem;

// One patient and the study recorded for it. Both are numbered from 1 in the order of the table,
// so the entry for Olga Zapata is patient 5 and study 5. The date is year, month, day, hour,
// minute and second run together, and an empty one means no date.
struct Fixture {
  const char* name;
  const char* surname;
  int status;
  const char* date;
  const char* type;
};

// Study 4's patient is deleted from the patient list after study 5's is added: its recording
// still names it.
const Fixture fixtures[] = {
    {"Ana", "García", TErgoStudy::processedStudy, "20240311093000", "TREADMILL"},
    {"Eva", "Álvarez", TErgoStudy::acquiredStudy, "20240312101500", "ERGOMETER"},
    {"Pedro", "Ibarra Garay", TErgoStudy::newStudy, "", "ECG"},
    {"Sin", "Paciente", TErgoStudy::processedStudy, "20240301080000", "GENERIC"},
    {"Olga", "Zapata", TErgoStudy::processedStudy, "20231201120000", "TREADMILL"},
};

class OpenStudyTest : public StudyFixture {
 protected:
  OpenStudyTest() {
    testApplication();
    // Fixes the language and date style before the form exists, so results do not depend on the
    // machine's own settings.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    ergoDatabase = &open();
    for (const Fixture& fixture : fixtures) {
      PatientRecord p = patient(fixture.name);
      p.surname = fixture.surname;
      db->addPatient(p);
      StudyRecord record = acquisition();
      record.studyDateTime = fixture.date;
      record.protocolType = fixture.type;
      TErgoStudy* study = db->createStudy(record);
      appendSamples(*study, 100);
      // The status is set after the samples are added and before saving, so this is the value that
      // gets stored.
      study->status = fixture.status;
      db->saveStudy(*study);
      db->closeStudy(study);
    }
    db->deletePatient(4);
    form = std::make_unique<TFormOpenStudy>();
    // Collects the messages in place of a modal box, which would stop the test until someone
    // closed it.
    form->showMessage = [this](const QString& text) { messages.push_back(text); };
  }
  // The form goes first, then the studies that tests left open are closed while the database still
  // exists, since the base class is destroyed after this body.
  ~OpenStudyTest() override {
    form.reset();
    for (TErgoStudy* study : opened) db->closeStudy(study);
    ergoDatabase = nullptr;
    QLocale::setDefault(QLocale::c());
  }

  QTreeView* list() { return form->findChild<QTreeView*>("listStudies"); }
  QLineEdit* search() { return form->findChild<QLineEdit*>("edSearchFilter"); }
  QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
  QString cell(int row, int column) { return list()->model()->index(row, column).data().toString(); }
  // Reads the numbers from the form's own rows, in their current order and after the filter, so
  // one comparison checks both.
  std::vector<int> numbers() {
    std::vector<int> ids;
    for (const StudyRow& row : form->studies().rows()) ids.push_back(row.id);
    return ids;
  }
  // Gives -1 both when nothing is selected and when several rows are.
  int selectedRow() {
    const QModelIndexList rows = list()->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
  }
  void typeSearch(const QString& text) {
    search()->clear();
    for (const QChar c : text)  // key by key, accented letters too
      QTest::sendKeyEvent(QTest::Click, search(), Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  // Header views take mouse input on their viewport, so the click is sent there, 5 pixels inside
  // the left edge of the column.
  void clickHeader(int column) {
    QHeaderView* header = list()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }
  void clickRow(int row) {
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualRect(list()->model()->index(row, 1)).center());
  }

  std::unique_ptr<TFormOpenStudy> form;
  std::vector<QString> messages;
  // Studies a test has opened itself; the destructor closes them.
  std::vector<TErgoStudy*> opened;
};

TEST_F(OpenStudyTest, ShowsEveryStudyNewestFirst) {
  // A leftover number, to prove that showing the form resets the choice to 0.
  form->selectedStudyId = 9;
  form->show();
  EXPECT_EQ(numbers(), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(form->selectedStudyId, 0);
  EXPECT_FALSE(button("btOK")->isEnabled());
  // A window that the platform did not activate cannot hold the focus, so the focus is required
  // only in an active one.
  EXPECT_TRUE(search()->hasFocus() || !form->isActiveWindow());
  // The expected dates are built with the same workstation formats the list uses, so the test does
  // not depend on a particular date style.
  const QString format = workstationShortDateFormat() + ' ' + workstationShortTimeFormat();
  const auto date = [&](int y, int m, int d, int h, int n) {
    return QLocale().toString(QDateTime(QDate(y, m, d), QTime(h, n)), format);
  };
  const std::vector<std::vector<QString>> expected = {
      {"5", "Zapata", "Olga", date(2023, 12, 1, 12, 0), "TREADMILL", "Procesado"},
      {"4", "Paciente", "Sin", date(2024, 3, 1, 8, 0), "GENERIC", "Procesado"},  // named by its recording
      {"3", "Ibarra Garay", "Pedro", "", "ECG", ""},                             // no date, status 0
      {"2", "Álvarez", "Eva", date(2024, 3, 12, 10, 15), "ERGOMETER", "Adquirido"},
      {"1", "García", "Ana", date(2024, 3, 11, 9, 30), "TREADMILL", "Procesado"},
  };
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 6; ++column)
      EXPECT_EQ(cell(row, column), expected[row][column]) << row << ", " << column;
}

// The stored type words read in the workstation's language.
TEST_F(OpenStudyTest, TypeWordsInTheWorkstationsLanguage) {
  // The rows checked are the first four in newest-first order: studies 5, 4, 3 and 2. "ECG" stays
  // the same in each language.
  const struct {
    const char* language;
    const char* treadmill;
    const char* generic;
    const char* ergometer;
  } cases[] = {
      {"es", "Cinta", "Genérico", "Ergómetro"},
      {"en", "Treadmill", "Generic", "Ergometer"},
      {"it", "Tapis roulant", "Generico", "Ergometro"},
      {"pt", "Esteira", "Genérico", "Ergômetro"},
  };
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const i18n::LanguageSwitch language(c.language, "default");
    // The form is shown again after the switch, so that its cells are filled in the new language.
    form->hide();
    form->show();
    EXPECT_EQ(cell(0, 4), QString::fromUtf8(c.treadmill));
    EXPECT_EQ(cell(1, 4), QString::fromUtf8(c.generic));
    EXPECT_EQ(cell(2, 4), "ECG");
    EXPECT_EQ(cell(3, 4), QString::fromUtf8(c.ergometer));
  }
  // The folder is shared state, so it is cleared for the tests that follow.
  i18n::setLocaleFolder({});
}

// Every column, the dates among them, shows its texts whole in each workstation's format, and
// the copy of a patient shows the browser under its own title, which the next opening drops.
TEST_F(OpenStudyTest, TextsWholeAndThePatientPickerTitled) {
  for (const QLocale& locale : {QLocale(QLocale::Spanish, QLocale::Spain), QLocale(QLocale::English),
                                QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    form->hide();
    form->show();
    // Compares each column's width with the width of its texts in the list's own font, so a date
    // style that needs more room than its column fails here.
    for (int column = 0; column < list()->model()->columnCount(); ++column)
      for (int row = 0; row < list()->model()->rowCount(); ++row)
        EXPECT_GE(list()->columnWidth(column), list()->fontMetrics().horizontalAdvance(cell(row, column)))
            << cell(row, column).toStdString();
  }
  form->hide();
  QString title;
  // Registered first because choosePatient() returns only once the browser closes. The handler
  // notes the title and cancels.
  onNextModal<TFormOpenStudy>([&title](TFormOpenStudy& browser) {
    title = browser.windowTitle();
    browser.reject();
  });
  form->choosePatient();
  EXPECT_EQ(title, "Copiar el paciente de un estudio");
  form->show();
  EXPECT_EQ(form->windowTitle(), "Abrir estudio");
}

// The text is trimmed and matched anywhere in the surname or the name, with case and accents
// ignored. "  GAR " thus finds García (1) and Ibarra Garay (3), listed as 3, 1 because the
// newest-first order is kept.
TEST_F(OpenStudyTest, SearchOnSurnameOrNameInAnyLetterCaseAndAccent) {
  form->show();
  struct Case {
    QString text;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"  GAR ", {3, 1}},  // surname García, surname Ibarra Garay
      {"ol", {5}},         // name Olga
      {"álv", {2}},        // an accented capital, searched in lower case
      {"ÁLVAREZ", {2}},    // and in upper case
      {"garcia", {1}},     // accents left out
      {"GARCIA", {1}},    {"alvarez", {2}}, {"garcía", {1}}, {"x", {}}, {"", {5, 4, 3, 2, 1}},
  };
  const QWidget* noMatch = form->findChild<QWidget*>("lbNoMatch");
  for (const Case& c : cases) {
    typeSearch(c.text);
    EXPECT_EQ(numbers(), c.shown) << c.text.toStdString();
    EXPECT_EQ(noMatch->isVisible(), c.shown.empty()) << c.text.toStdString();
    // A single match is selected at once, which enables OK. With no match or several, nothing is
    // selected and OK stays disabled.
    EXPECT_EQ(selectedRow(), c.shown.size() == 1 ? 0 : -1) << c.text.toStdString();
    EXPECT_EQ(button("btOK")->isEnabled(), c.shown.size() == 1) << c.text.toStdString();
  }

  typeSearch("a");
  // Down in the search box moves into the list and selects its first row, so a study can be chosen
  // from the keyboard even when several match.
  QTest::keyClick(search(), Qt::Key_Down);
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_TRUE(button("btOK")->isEnabled());
  QTest::mouseClick(form->findChild<QPushButton*>("btClearSearch"), Qt::LeftButton);
  EXPECT_TRUE(search()->text().isEmpty());
  EXPECT_EQ(numbers().size(), 5u);

  typeSearch("zap");
  form->hide();
  form->show();
  EXPECT_TRUE(search()->text().isEmpty()) << "each showing starts with an empty search";
  EXPECT_EQ(numbers().size(), 5u);
}

// Typing in the list jumps to a row as the search matches: in a surname or name column,
// whatever the accents and case.
TEST_F(OpenStudyTest, TypeAheadInTheListIgnoresAccentsAndCase) {
  form->show();
  const struct {
    int column;
    const char* typed;
    QString found;
  } cases[] = {{1, "alvarez", "Álvarez"}, {1, "GARCIA", "García"}, {2, "eva", "Eva"}, {2, "OLGA", "Olga"}};
  for (const auto& c : cases) {
    // The search runs in the column of the current cell, so starting at row 0 of column 1 or 2
    // decides whether surnames or names are matched.
    list()->setCurrentIndex(list()->model()->index(0, c.column));
    list()->keyboardSearch(QString());  // a new search, not a continuation of the last
    list()->keyboardSearch(c.typed);
    EXPECT_EQ(list()->currentIndex().data().toString().toStdString(), c.found.toStdString()) << c.typed;
  }
}

TEST_F(OpenStudyTest, HeaderClicksSortAndTheOrderLastsBetweenShowings) {
  form->show();
  struct Step {
    int column;
    std::vector<int> order;
  };
  // The steps build on each other: each click starts from the order the previous one left. "Á" has
  // a higher character code than "Z", so Álvarez follows Zapata when ascending. By date the order
  // is 12 March, 11 March and 1 March 2024, December 2023, and then the study without a date.
  const Step steps[] = {
      {1, {1, 3, 4, 5, 2}},                        // surname ascending by character code: "Álvarez" last
      {1, {2, 5, 4, 3, 1}},                        // descending
      {0, {1, 2, 3, 4, 5}},                        // the number keeps direction -1: lowest first
      {0, {5, 4, 3, 2, 1}}, {3, {2, 1, 4, 5, 3}},  // latest start first; study 3 has no date
  };
  for (const Step& step : steps) {
    clickHeader(step.column);
    EXPECT_EQ(numbers(), step.order) << "column " << step.column;
  }
  // Each of the five patients has an "a" in the name or surname, so the filter keeps all rows and
  // must not disturb the order by date.
  typeSearch("a");
  EXPECT_EQ(numbers(), (std::vector<int>{2, 1, 4, 5, 3}));
  form->hide();
  form->show();
  EXPECT_EQ(numbers(), (std::vector<int>{2, 1, 4, 5, 3}));
}

// PATIENTS holds number 2 twice, another patient first: the browser lists, finds and opens
// study 2 as the patient its recording names, as it does study 4, missing from PATIENTS.
TEST_F(OpenStudyTest, ListsAndFindsThePatientEachStudyOpensWith) {
  // The database is closed before its file is edited by hand. The false patient goes in front of
  // the real number 2, so a plain search by number would meet Zoe Intrusa first.
  db.reset();
  std::string patients = read("PATIENTS");
  patients.insert(patients.find("<patient id=\"2\">"),
                  "<patient id=\"2\"><name>Zoe</name><surname>Intrusa</surname></patient>");
  write("PATIENTS", patients);
  ergoDatabase = &open();
  form->show();
  EXPECT_EQ(cell(3, 1), "Álvarez");
  EXPECT_EQ(cell(3, 2), "Eva");
  EXPECT_EQ(cell(1, 1), "Paciente");
  typeSearch("álvarez");
  EXPECT_EQ(numbers(), std::vector<int>{2});
  typeSearch("paciente");
  EXPECT_EQ(numbers(), std::vector<int>{4});
  // The false patient belongs to no recording, so searching for that surname must find nothing.
  typeSearch("intrusa");
  EXPECT_TRUE(numbers().empty());
  for (const int id : {2, 4}) {
    opened.push_back(db->openStudy(id));
    EXPECT_EQ(opened.back()->properties["patient/surname"], id == 2 ? "Álvarez" : "Paciente");
  }
}

TEST_F(OpenStudyTest, OnlyTheStudiesTheCallerRefusesAreRefused) {
  opened.push_back(db->openStudy(1));
  const auto openStudy = [this](int id) { return db->isStudyOpen(id); };
  int chosenAfterRefusal = -1;
  // Serves both showings below. After a refusal the browser is still visible, so it goes on to
  // choose Olga with a double click; if García is accepted, the form has closed and the rest is
  // skipped.
  const auto chooseGarcia = [&] {
    typeSearch("garcía");
    QTest::mouseClick(button("btOK"), Qt::LeftButton);
    // 1 means the browser stayed open, 0 that it closed, and the initial -1 that this function
    // never ran.
    chosenAfterRefusal = form->isVisible() ? 1 : 0;
    if (form->isVisible()) {
      typeSearch("olga");
      const QPoint row = list()->visualRect(list()->model()->index(0, 1)).center();
      QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, row);
      QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, row);
    }
  };
  // choose() blocks until the browser closes, so the clicks are queued first and run inside its
  // event loop.
  QTimer::singleShot(0, form.get(), chooseGarcia);
  EXPECT_EQ(form->choose(openStudy), mrOk);
  EXPECT_EQ(chosenAfterRefusal, 1) << "the browser stays open";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "El estudio seleccionado ya se encuentra abierto en edición");
  EXPECT_EQ(form->selectedStudyId, 5);

  // The refusal lasts one showing; a plain one (the copy button of the study data) takes the
  // open study.
  EXPECT_EQ(runModal(*form, chooseGarcia), mrOk);
  // The same study 1 is still open, yet the first click on OK closes the browser and adds no
  // message.
  EXPECT_EQ(chosenAfterRefusal, 0);
  EXPECT_EQ(form->selectedStudyId, 1);
  EXPECT_EQ(messages.size(), 1u);

  // Escape is sent to the list, not to the form, and must still cancel. The 1 chosen before is
  // cleared to 0.
  EXPECT_EQ(runModal(*form, [&] { QTest::keyClick(list(), Qt::Key_Escape); }), mrCancel);
  EXPECT_EQ(form->selectedStudyId, 0);
}

TEST_F(OpenStudyTest, RestoreRebuildsTheIndexesFromTheStudyFiles) {
  db.reset();
  ergoDatabase = nullptr;
  // Both indexes are overwritten with empty ones while no database is open, so only the study
  // files still hold the data.
  for (const auto& [file, root] :
       {std::pair{"STUDIES", "studyTable"}, std::pair{"PATIENTS", "patientTable"}}) {
    pugi::xml_document empty;
    xmlstore::createRoot(empty, root, true);
    xmlstore::save(empty, path(file));
  }
  ergoDatabase = &open();
  form->show();
  EXPECT_TRUE(numbers().empty());

  QTest::mouseClick(button("btRestore"), Qt::LeftButton);
  EXPECT_EQ(numbers(), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(cell(0, 1), "Zapata");
  EXPECT_EQ(cell(1, 1), "Paciente") << "the sample file's header still names study 4's patient";
  EXPECT_EQ(cell(3, 1), "Álvarez");
  // An override cursor applies to the whole application, so one left set after the restore would
  // stay on every window.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(OpenStudyTest, TheOrganizerDeletesAndTheBrowserFillsAgain) {
  TFormStudyOrganizer organizer;
  organizer.prompts().confirm = [](const QString&, const QString&) { return true; };
  QString note;
  organizer.prompts().message = [&note](const QString& text) { note = text; };
  // The organizer lives on the stack of this test. The global points to it only while the
  // browser's button needs it, and is set back to null before it is destroyed.
  FormStudyOrganizer = &organizer;
  form->show();
  db->deletePatient(1);  // a restore puts the patient back from the study's header
  // Queued before the click, because the button opens the organizer modally and returns only after
  // reject() ends it.
  QTimer::singleShot(0, &organizer, [&] {
    QTreeView* organizerList = organizer.findChild<QTreeView*>("listStudies");
    const auto& rows = organizer.studies().rows();
    // Looks the study up by number, so the test does not depend on the order the organizer shows.
    const int row = static_cast<int>(
        std::find_if(rows.begin(), rows.end(), [](const StudyRow& r) { return r.id == 5; }) - rows.begin());
    // The Rows flag extends the selection from the first cell to the whole row.
    organizerList->selectionModel()->select(organizerList->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    organizer.ActionDeleteExecute();
    organizer.reject();
  });
  QTest::mouseClick(button("btOrganizer"), Qt::LeftButton);
  FormStudyOrganizer = nullptr;
  EXPECT_EQ(numbers(), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(cell(3, 1), "García");
  // The recording's file is named after the study number, padded to eight digits, and must go
  // along with its index entry.
  EXPECT_FALSE(fs::exists(path("00000005.ecg")));
  EXPECT_EQ(note, "Se eliminó el estudio seleccionado.");
}

}  // namespace
