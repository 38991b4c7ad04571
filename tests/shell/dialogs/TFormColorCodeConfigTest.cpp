// The colour dialog: its lists and strip, the picker, what OK and Cancel leave in the
// catalogue and the settings, a group name that names no group, and the sample study.
#include "TFormColorCodeConfig.h"

#include <QColorDialog>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <sstream>

#include "AcquisitionRecord.h"
#include "ColorCode.h"
#include "SettingsDialogFixture.h"
#include "StartupLabels.h"
#include "TLinearEcgDisplay.h"

namespace {

class ColorCodeConfigTest : public SettingsDialogFixture {
 protected:
  std::string colorsFile() const {
    std::ifstream in(temp / "data" / "COLORS", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void storeStudy() {
    useStartupLabels();
    StudyRecord record = acquisitionRecord();
    PatientRecord patient;
    patient.surname = "Ibarra";
    db->addPatient(patient);
    db->closeStudy(db->createStudy(record));
  }
  static QListWidget* list(QDialog& form, int page) {
    return child<QListWidget>(form, ("listColors" + std::to_string(page + 1)).c_str());
  }
  static QStringList texts(QListWidget* list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row) items << list->item(row)->text();
    return items;
  }
  static QColor swatch(QListWidget* list, int row) {
    return list->item(row)->data(Qt::DecorationRole).value<QColor>();
  }
  // Double-clicks the row of the page and answers the picker with `colour`; the colour the
  // picker opened with.
  static QColor pick(QDialog& form, int page, int row, const QColor& colour) {
    child<QTabWidget>(form, "PageControl1")->setCurrentIndex(page);
    QListWidget* items = list(form, page);
    items->setCurrentRow(row);
    QColor offered;
    onNextModal<QColorDialog>([&](QColorDialog& picker) {
      offered = picker.currentColor();
      picker.setCurrentColor(colour);
      picker.accept();
    });
    emit items->itemDoubleClicked(items->item(row));
    return offered;
  }
};

TEST_F(ColorCodeConfigTest, BuiltInGroupListedWithItsColours) {
  TFormColorCodeConfig form;
  show(
      form,
      [&] {
        EXPECT_EQ(child<QComboBox>(form, "cbGroupName")->currentText(), "default");
        EXPECT_EQ(texts(list(form, 0)),
                  QStringList({"Signal", "Background", "Grid", "WeakSignal", "BackSelect", "SignalSelect",
                               "selGrid", "baseline", "TimeLabel", "NameLabel"}));
        EXPECT_EQ(swatch(list(form, 0), 2), colorFromCode(12632256));
        EXPECT_EQ(texts(list(form, 1)), QStringList({"PLabel", "QLabel", "RLabel", "SLabel", "TLabel"}));
        EXPECT_EQ(texts(list(form, 2)), QStringList({"Normal"}));
        EXPECT_EQ(child<TLinearEcgDisplay>(form, "ecgDisplay")->colorCodes().text("Grid"), "12632256");
        bool pickerOpened = false;
        QTimer::singleShot(20, &form, [&] {
          if (auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            pickerOpened = true;
            picker->reject();
          }
        });
        click(form, "btChangeColor");  // no item selected
        QTest::qWait(30);
        EXPECT_FALSE(pickerOpened);
      },
      "btCancel");
}

// Picked colours reach the swatch and the strip at once; Cancel leaves the catalogue file,
// the settings and the database's group as they were; OK writes the catalogue and the name.
TEST_F(ColorCodeConfigTest, PickedColourKeptOnlyOnOk) {
  const std::string catalogueBefore = colorsFile();
  const EcgColorData groupBefore = *db->findColorGroup("default");
  const QColor red(255, 0, 0);
  for (const char* button : {"btCancel", "btOK"}) {
    SCOPED_TRACE(button);
    TFormColorCodeConfig form;
    const auto showing = show(
        form,
        [&] {
          EXPECT_EQ(pick(form, 1, 2, red), colorFromCode(0));
          EXPECT_EQ(swatch(list(form, 1), 2), red);
          EXPECT_EQ(child<TLinearEcgDisplay>(form, "ecgDisplay")->colorCodes().text("RLabel"), "255");
        },
        button);
    if (std::string(button) == "btCancel") {
      EXPECT_TRUE(showing.changes.empty());
      EXPECT_EQ(colorsFile(), catalogueBefore);
      EXPECT_EQ(*db->findColorGroup("default"), groupBefore);
    } else {
      EXPECT_EQ(showing.changes, (SettingsValues{{"Config/colorGroup/name", "default"}}));
      EXPECT_NE(colorsFile().find("name=\"RLabel\" value=\"255\""), std::string::npos);
      EXPECT_EQ(db->findColorGroup("default")->colorPoint[2], "RLabel=255");
    }
  }
}

// A configured name that names no group, and names typed into the box: empty lists and
// neither "Color..." nor OK until the text names a group again.
TEST_F(ColorCodeConfigTest, UnknownGroupNameGivesEmptyListsAndDisabledButtons) {
  storeStudy();
  db->setConfigString("colorGroup/name", "nocturno");
  TFormColorCodeConfig form;
  const auto showing = show(
      form,
      [&] {
        auto* name = child<QComboBox>(form, "cbGroupName");
        EXPECT_EQ(name->currentIndex(), -1);
        EXPECT_EQ(form.sampleStudy(), nullptr);
        const auto expectGroup = [&](bool exists) {
          for (int page = 0; page < 3; ++page) EXPECT_EQ(list(form, page)->count() > 0, exists) << page;
          EXPECT_EQ(child<QWidget>(form, "btChangeColor")->isEnabled(), exists);
          EXPECT_EQ(child<QWidget>(form, "btOK")->isEnabled(), exists);
        };
        expectGroup(false);
        name->setEditText("defa");
        expectGroup(false);
        name->setEditText("default");
        expectGroup(true);
        name->setEditText("Default");
        expectGroup(false);
      },
      "btCancel");
  EXPECT_TRUE(showing.changes.empty());
}

// The first stored study is opened for the strip and closed with the dialog, unless a
// window or another holder has it open.
TEST_F(ColorCodeConfigTest, SampleStudyOpenedOnlyWhenNobodyHoldsIt) {
  storeStudy();
  {
    TFormColorCodeConfig form;
    show(
        form,
        [&] {
          ASSERT_NE(form.sampleStudy(), nullptr);
          EXPECT_TRUE(db->isStudyOpen(1));
        },
        "btCancel");
    EXPECT_FALSE(db->isStudyOpen(1));
  }
  {
    TFormColorCodeConfig form(nullptr, [](int id) { return id == 1; });
    show(
        form, [&] { EXPECT_EQ(form.sampleStudy(), nullptr); }, "btCancel");
  }
  TErgoStudy* held = db->openStudy(1);
  {
    TFormColorCodeConfig form;
    show(
        form, [&] { EXPECT_EQ(form.sampleStudy(), nullptr); }, "btOK");
  }
  EXPECT_TRUE(db->isStudyOpen(1));
  db->closeStudy(held);
}

}  // namespace
