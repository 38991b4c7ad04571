/*
 * Drives the institution data form through its own widgets, against a database kept in a temporary
 * folder. The form is built without arguments, so the fixture first publishes its database in the
 * global ergoDatabase and then creates the form. Tests click, type and answer modal dialogs, then
 * look at the headings in memory, or throw the database object away and load a new one to see what
 * reached the disk.
 */
#include "TFormInstitutionDataConfig.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <ostream>

#include "ModalSteps.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

// GoogleTest finds this printer by argument-dependent lookup, so it stands in the namespace of
// HeadingData and not in the anonymous one below. With it a failed comparison shows the field
// values.
void PrintTo(const HeadingData& h, std::ostream* out) {
  *out << '{' << h.name << '|' << h.department << '|' << h.logo << '|' << h.sign << '|' << h.printSign << '|'
       << h.data0 << '|' << h.data1 << '|' << h.selected << '}';
}

namespace {

class HeadingsEditorTest : public ::testing::Test {
 public:
  HeadingsEditorTest() {
    testApplication();
    reopenDatabase();
  }
  // The body runs before the members are destroyed, so the global is already null while the form
  // and the database go away.
  ~HeadingsEditorTest() override { ergoDatabase = nullptr; }

  // Simulates a restart of the program: the new object knows only what the old one left in the
  // files. The form is not rebuilt here, so a test calls show() afterwards to see the reloaded
  // data.
  void reopenDatabase() {
    ergoDatabase = nullptr;
    // Without this reset the assignment below would build the new database while the old one was
    // still alive on the same files.
    db.reset();
    db = std::make_unique<TVclErgoDatabase>(temp / "data", temp / "config" / "DB.ini");
    ergoDatabase = db.get();
  }

  template <typename T = QWidget>
  T* child(const char* name) {
    // findChild() gives null when either the object name or the type differs. The check is an
    // EXPECT because an ASSERT can't be used in a function that returns a value.
    T* widget = form->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
  void typeInto(const char* name, const QString& text) {
    if (auto* edit = form->findChild<QLineEdit*>(name))
      edit->setText(text);
    else
      child<QPlainTextEdit>(name)->setPlainText(text);
  }
  // Picks the file in the picture dialog that the button opens.
  void pickPicture(const char* button, const QString& file) {
    // The handler is registered before the click, because the click does not return until the
    // modal dialog has closed.
    onNextModal<QFileDialog>([file](QFileDialog& dialog) {
      dialog.selectFile(file);
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog&>(dialog).accept();
    });
    click(button);
  }
  void selectRow(int row) {
    auto* list = child<QTreeWidget>("lvHeadings");
    list->setCurrentItem(list->topLevelItem(row));
  }
  QTreeWidget* list() { return child<QTreeWidget>("lvHeadings"); }
  bool enabled(const char* name) { return child(name)->isEnabled(); }
  void addHeading(const QString& name, const QString& data = QString()) {
    click("btAdd");
    typeInto("editInstitutionName", name);
    typeInto("memoData", data);
    click("btOK");
  }
  // Each call makes a new form, so nothing typed into an earlier one can be mistaken for stored
  // data.
  void show() {
    form = std::make_unique<TFormInstitutionDataConfig>();
    form->show();
  }

  // Members are destroyed in reverse order: the form first, then the database, and the folder with
  // their files last.
  TempDir temp;
  std::unique_ptr<TVclErgoDatabase> db;
  std::unique_ptr<TFormInstitutionDataConfig> form;
};

// The test pictures are filled with one colour, so the centre pixel identifies the picture at
// whatever size the preview shows it.
QColor centreColour(const QLabel* preview) {
  const QImage image = preview->pixmap().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A heading with a PNG logo and a JPEG signature made here is stored in "HEADINGS", read
// back by a new database and shown again with both pictures and the print flag.
TEST_F(HeadingsEditorTest, PicturesSavedAndReloaded) {
  const QString logo = QString::fromStdString((temp / "logo.png").string());
  const QString sign = QString::fromStdString((temp / "rúbrica.jpg").string());
  QImage red(200, 200, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(logo, "PNG"));
  QImage blue(250, 80, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(sign, "JPEG"));

  db->headings.clear();
  show();
  click("btAdd");
  typeInto("editInstitutionName", "Clínica del Sol");
  typeInto("editDepartment", "Cardiología - Dr. Núñez");
  typeInto("memoData", "Av. Belgrano 1450, Córdoba\nTel. 0351 422-1100");
  pickPicture("Button1", logo);
  pickPicture("Button2", sign);
  EXPECT_EQ(child<QLineEdit>("editLogo")->text(), logo);
  EXPECT_EQ(centreColour(child<QLabel>("imgLogo")), QColor(Qt::red));
  child<QCheckBox>("cbSign")->setChecked(true);
  click("btOK");
  form.reset();

  // The two memo lines are split into data0 and data1, and the pictures are kept as file paths.
  // Both flags are text, but in different forms: "1" for the print flag and "false" for the
  // selection.
  const HeadingData stored{"Clínica del Sol",
                           "Cardiología - Dr. Núñez",
                           logo.toStdString(),
                           sign.toStdString(),
                           "1",
                           "Av. Belgrano 1450, Córdoba",
                           "Tel. 0351 422-1100",
                           "false"};
  reopenDatabase();
  ASSERT_EQ(db->headings, std::vector<HeadingData>{stored});

  show();
  // The test selects no row here: the reopened form already shows its only heading.
  EXPECT_EQ(child<QLineEdit>("editInstitutionName")->text(), "Clínica del Sol");
  EXPECT_EQ(child<QPlainTextEdit>("memoData")->toPlainText(),
            "Av. Belgrano 1450, Córdoba\nTel. 0351 422-1100");
  EXPECT_EQ(child<QLineEdit>("editSign")->text(), sign);
  EXPECT_TRUE(child<QCheckBox>("cbSign")->isChecked());
  EXPECT_EQ(centreColour(child<QLabel>("imgLogo")), QColor(Qt::red));
  const QColor signColour = centreColour(child<QLabel>("imgSign"));
  // JPEG is lossy, so the blue is checked within limits, while the PNG logo must match exactly.
  EXPECT_LT(signColour.red(), 30);
  EXPECT_GT(signColour.blue(), 220);

  // Cancelling an edit after picking another logo restores the file name and its picture.
  click("btEdit");
  pickPicture("Button1", sign);
  EXPECT_EQ(child<QLineEdit>("editLogo")->text(), sign);
  click("btCancel");
  EXPECT_EQ(child<QLineEdit>("editLogo")->text(), logo);
  EXPECT_EQ(centreColour(child<QLabel>("imgLogo")), QColor(Qt::red));
  EXPECT_FALSE(enabled("editInstitutionName"));
}

// With no row selected, the commands that need one are disabled and "Cancelar" and
// "Aceptar" touch no row: an edit with nothing selected becomes a new heading.
TEST_F(HeadingsEditorTest, NoSelectedRow) {
  db->headings.clear();
  show();
  EXPECT_TRUE(enabled("btAdd"));
  // The three states are joined with "or", so one enabled button is enough to fail.
  EXPECT_FALSE(enabled("btEdit") || enabled("btDel") || enabled("btDefault"));
  click("btAdd");
  typeInto("editInstitutionName", "Descartado");
  click("btCancel");
  EXPECT_EQ(list()->topLevelItemCount(), 0);
  EXPECT_EQ(child<QLineEdit>("editInstitutionName")->text(), "");
  EXPECT_FALSE(enabled("btDefault"));

  addHeading("Hospital Italiano");
  addHeading("Sanatorio Allende");
  selectRow(0);
  click("btEdit");
  // The selection is lost in the middle of an edit begun on row 0. OK then has no row to write to,
  // so the text is appended as a third heading and "Hospital Italiano" keeps its name.
  list()->setCurrentItem(nullptr);
  typeInto("editInstitutionName", "Instituto Modelo");
  click("btOK");
  EXPECT_EQ(list()->topLevelItemCount(), 3);
  ASSERT_EQ(db->headings.size(), 3u);
  EXPECT_EQ(db->headings[0].name, "Hospital Italiano");
  EXPECT_EQ(db->headings[2].name, "Instituto Modelo");

  list()->setCurrentItem(nullptr);
  EXPECT_FALSE(enabled("btDefault") || enabled("btEdit") || enabled("btDel"));
}

// "Predeterminado" on the second of three headings: only it is bold and "true", and the
// settings hold its values, also after it is edited; the memo keeps two data lines at most.
TEST_F(HeadingsEditorTest, DefaultHeadingAndDataLines) {
  db->headings.clear();
  show();
  addHeading("Hospital Italiano", "Una sola línea");
  addHeading("Sanatorio Allende", "Línea 1\nLínea 2\nLínea 3");
  addHeading("Instituto Modelo");
  selectRow(1);
  click("btDefault");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(list()->topLevelItem(row)->font(0).bold(), row == 1) << row;

  reopenDatabase();
  ASSERT_EQ(db->headings.size(), 3u);
  EXPECT_EQ(db->headings[0].data0, "Una sola línea");
  EXPECT_EQ(db->headings[0].data1, "");
  EXPECT_EQ(db->headings[1].data0, "Línea 1");
  EXPECT_EQ(db->headings[1].data1, "Línea 2");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(db->headings[row].selected, row == 1 ? "true" : "false");
  // The institution settings are a separate copy of the default heading, stored beside the list,
  // so they are checked apart from it.
  EXPECT_EQ(db->getConfigString("institution/name"), "Sanatorio Allende");
  EXPECT_EQ(db->getConfigString("institution/data[0]"), "Línea 1");
  EXPECT_EQ(db->getConfigString("institution/data[1]"), "Línea 2");
  EXPECT_FALSE(db->getConfigBool("institution/printSign"));

  // Correcting the default heading corrects what the reports print; editing another does not.
  show();
  selectRow(1);
  click("btEdit");
  typeInto("editInstitutionName", "Sanatorio Allende Córdoba");
  // The single line replaces both old ones, so data[1] must become empty and not keep "Línea 2".
  typeInto("memoData", "Línea 1 corregida");
  child<QCheckBox>("cbSign")->setChecked(true);
  click("btOK");
  // Row 2 is not the default, so its new name must reach the list but not the settings checked
  // after reopening.
  selectRow(2);
  click("btEdit");
  typeInto("editInstitutionName", "Instituto Modelo Norte");
  click("btOK");
  reopenDatabase();
  EXPECT_EQ(db->getConfigString("institution/name"), "Sanatorio Allende Córdoba");
  EXPECT_EQ(db->getConfigString("institution/data[0]"), "Línea 1 corregida");
  EXPECT_EQ(db->getConfigString("institution/data[1]"), "");
  EXPECT_TRUE(db->getConfigBool("institution/printSign"));

  // Deleting the default heading, after confirming, leaves the settings as they were.
  show();
  selectRow(1);
  QString question;
  answerNextMessage(QMessageBox::Yes, &question);
  click("btDel");
  EXPECT_EQ(question, "Desea eliminar este rótulo?");
  ASSERT_EQ(db->headings.size(), 2u);
  EXPECT_EQ(db->headings[1].name, "Instituto Modelo Norte");
  // The settings hold a copy, so they outlive the heading they were taken from.
  EXPECT_EQ(db->getConfigString("institution/name"), "Sanatorio Allende Córdoba");
}

}  // namespace
