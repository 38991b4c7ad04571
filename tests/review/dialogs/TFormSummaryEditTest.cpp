/*
 * Fills the summary dialog of one exercise stage through its public members, works its widgets
 * inside a modal run and compares the members afterwards. The members are written to the widgets
 * on showing and come back only with an accepted OK; a refused OK or a cancel leaves them alone.
 * The fixture supplies the settings database, reached through a global pointer, and a three-lead
 * signal whose names head the ST grid. Number formats follow the process-wide default locale, so a
 * test that changes it has to put it back.
 */
#include "TFormSummaryEdit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <tuple>

#include "ModalSteps.h"
#include "TBufferedSignal.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

class SummaryEditTest : public ::testing::Test {
 public:
  SummaryEditTest() : db(temp / "data", temp / "config" / "DB.ini"), leads(500, 1000, 3, 500) {
    testApplication();
    // The dialog reads its unit texts from the settings of this global database, so it is set
    // before any form is shown.
    ergoDatabase = &db;
    const char* names[] = {"II", "aVF", "V5"};
    for (int lead = 0; lead < 3; ++lead) leads.getChannel(lead)->setName(names[lead]);
  }
  // Runs before the members are destroyed, so the global pointer never refers to a dead database.
  ~SummaryEditTest() override { ergoDatabase = nullptr; }

  // A treadmill stage of 12:30 with three leads.
  void fill(TFormSummaryEdit& form, int protocolType = 0) {
    // Type 0 uses speed and incline, type 1 uses the workload. The fields of the other kind are
    // disabled.
    form.protocolType = protocolType;
    form.duration = 750;
    form.speed = 5.4;
    form.incline = 14;
    form.workload = 0;
    form.mets = 7.1;
    form.heartRate = 150;
    form.systolicPressure = 160;
    form.diastolicPressure = 80;
    // Heart rate times systolic pressure: 150 x 160 = 24000.
    form.doubleProduct = 24000;
    form.comment = "Etapa 3";
    form.signal = &leads;
    // One value per lead, in channel order, so the length has to match the three leads.
    form.stLevel = {-0.5, 1.2, 0.3};
    form.stSlope = {0.8, -1.1, 2.0};
  }

  // A copy of everything a refused OK must leave unchanged. The protocol type and the signal are
  // inputs only and are left out.
  static auto members(const TFormSummaryEdit& f) {
    return std::make_tuple(f.duration, f.speed, f.incline, f.workload, f.mets, f.heartRate,
                           f.systolicPressure, f.diastolicPressure, f.doubleProduct, f.comment, f.stLevel,
                           f.stSlope);
  }

  // Declared before db on purpose: members are built in this order and db needs the folder for its
  // paths.
  TempDir temp;
  TVclErgoDatabase db;
  TBufferedSignal<short> leads;
};

// Records a missing widget by name and returns null; usable with any form.
template <typename T>
T* child(QWidget& form, const char* name) {
  T* widget = form.findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

QString text(QWidget& form, const char* name) {
  return child<QLineEdit>(form, name)->text();
}

// Each field typed (after a new duration) and confirmed: accepted values are stored; the first
// invalid field shows its message, keeps the dialog open and leaves every member as it was.
TEST_F(SummaryEditTest, ValidationTable) {
  struct Case {
    const char* field;  // a line edit, or "row,lead" of the ST grid
    QString typed;
    int protocolType;
    const char* message;  // empty: accepted
    // Read only for accepted cases, so a refused one can leave it empty; calling an empty function
    // would throw.
    std::function<double(const TFormSummaryEdit&)> stored = {};
    double expected = 0;
  };
  auto duration = [](const TFormSummaryEdit& f) { return f.duration; };
  auto speed = [](const TFormSummaryEdit& f) { return f.speed; };
  auto workload = [](const TFormSummaryEdit& f) { return f.workload; };
  auto mets = [](const TFormSummaryEdit& f) { return f.mets; };
  auto level0 = [](const TFormSummaryEdit& f) { return f.stLevel[0]; };
  auto slope2 = [](const TFormSummaryEdit& f) { return f.stSlope[2]; };
  // Durations need minutes and seconds below 60 and a total above zero; minutes may pass 59, so
  // "65:00" is 3900 s. Decimal fields take the leading number and ignore the rest: " 6.5 km/h"
  // gives 6.5, and "3,5" gives 3, because here the comma is not a decimal sign. Blank METS store
  // 0, while a blank incline or ST level is refused. A field that the protocol type does not use
  // is not checked and its member stays: "x" as speed under type 1 leaves 5.4.
  const std::vector<Case> cases = {
      {"edDuration", "5:75", 0, "Debe ingresar un valor válido para la duración"},
      {"edDuration", "0:00", 0, "Debe ingresar un valor válido para la duración"},
      {"edDuration", ":30", 0, "Debe ingresar un valor válido para la duración"},
      {"edDuration", "12:30", 0, "", duration, 750},
      {"edDuration", "65:00", 0, "", duration, 3900},
      {"edDuration", "0:05", 0, "", duration, 5},
      {"edSpeed", "-1", 0, "Debe ingresar un valor válido para la velocidad"},
      {"edSpeed", "rápido", 0, "Debe ingresar un valor válido para la velocidad"},
      {"edSpeed", " 6.5 km/h", 0, "", speed, 6.5},
      {"edSpeed", "3,5", 0, "", speed, 3},
      {"edIncline", "", 0, "Debe ingresar un valor válido para la inclinación"},
      {"edWorkload", "x", 0, "", workload, 0},
      {"edWorkload", "-5", 1, "Debe ingresar un valor válido para la carga de trabajo"},
      {"edWorkload", "150", 1, "", workload, 150},
      {"edSpeed", "x", 1, "", speed, 5.4},
      {"edMETS", "  ", 0, "", mets, 0},
      {"edMETS", "-1", 0, "Debe ingresar un valor válido para los METS"},
      {"edMETS", "9.5", 2, "", mets, 9.5},
      {"edBPM", "ciento", 0, "Debe ingresar un valor válido para la frecuencia cardíaca"},
      {"edSysBP", "-140", 0, "Debe ingresar un valor válido para la presión arterial sistólica"},
      {"edDiaBP", "x", 0, "Debe ingresar un valor válido para la presión arterial diastólica"},
      {"edDP", "-1", 0, "Debe ingresar un valor válido para el doble producto"},
      {"0,0", "-0.5", 0, "", level0, -0.5},
      {"0,0", "+2.25mm", 0, "", level0, 2.25},
      {"0,1", "", 0, "Debe ingresar un valor válido para el nivel ST"},
      {"1,2", "abc", 0, "Debe ingresar un valor válido para la pendiente ST"},
      {"1,2", "-3", 0, "", slope2, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.typed.toStdString() + "' type " +
                 std::to_string(c.protocolType));
    // A new form for each case, so no value carries over from the one before.
    TFormSummaryEdit form;
    fill(form, c.protocolType);
    const auto before = members(form);
    QString shown;
    const bool refused = *c.message != '\0';
    int row = -1, lead = -1;
    const ModalResult result = runModal(form, [&] {
      // An earlier field changed too: a refused OK must not store it.
      child<QLineEdit>(form, "edDuration")->setText("20:00");
      // "1,2" is split into row 1, the slope, and lead 2. Each index is a single digit.
      if (QString(c.field).contains(',')) {
        row = c.field[0] - '0';
        lead = c.field[2] - '0';
        child<QTableWidget>(form, "gridST")->item(row, lead)->setText(c.typed);
      } else {
        child<QLineEdit>(form, c.field)->setText(c.typed);
      }
      // Armed before the click, because the message box blocks it.
      if (refused) answerNextMessage(QMessageBox::Ok, &shown);
      QTest::mouseClick(child<QPushButton>(form, "btOK"), Qt::LeftButton);
      // An accepted OK has already closed the form, so there is nothing left to look at.
      if (!refused) return;
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(shown.toStdString(), c.message);
      // The refusal also leads to the error: the faulty cell becomes current, or the faulty field
      // gets the focus.
      if (row >= 0) {
        EXPECT_EQ(child<QTableWidget>(form, "gridST")->currentRow(), row);
        EXPECT_EQ(child<QTableWidget>(form, "gridST")->currentColumn(), lead);
      } else {
        EXPECT_EQ(form.focusWidget(), child<QLineEdit>(form, c.field));
      }
      // A refused OK leaves the form open, so the modal run ends only with this cancel.
      QTest::mouseClick(child<QPushButton>(form, "btCancel"), Qt::LeftButton);
    });
    if (refused) {
      EXPECT_EQ(result, mrCancel);
      EXPECT_TRUE(members(form) == before);
    } else {
      EXPECT_EQ(result, mrOk);
      EXPECT_DOUBLE_EQ(c.stored(form), c.expected);
    }
  }
}

// What the dialog shows: minutes in full, the fields of the protocol type, units from the
// settings, the values and the lead grid; confirming unchanged keeps every member.
TEST_F(SummaryEditTest, ShownValues) {
  // Longer than the label shows: just the first 15 characters, "millas por hora", are expected
  // below.
  db.setConfigString("workingUnits/treadmillSpeed", "millas por hora largas");
  TFormSummaryEdit form;
  fill(form);
  form.duration = 3900;
  // Zero METS means no value, so the field is shown empty; blank is read back as 0.
  form.mets = 0;
  EXPECT_EQ(runModal(form,
                     [&] {
                       EXPECT_EQ(text(form, "edDuration"), "65:00");
                       EXPECT_EQ(text(form, "edSpeed"), "5.4");
                       EXPECT_EQ(text(form, "edIncline"), "14.0");
                       EXPECT_EQ(text(form, "edWorkload"), "");
                       EXPECT_FALSE(child<QLineEdit>(form, "edWorkload")->isEnabled());
                       EXPECT_TRUE(child<QLineEdit>(form, "edSpeed")->isEnabled());
                       EXPECT_EQ(child<QLabel>(form, "lbSpeedUnits")->text(), "millas por hora");
                       EXPECT_EQ(child<QLabel>(form, "lbWorkloadUnits")->text(), "kgm/min");
                       EXPECT_EQ(text(form, "edMETS"), "");
                       EXPECT_EQ(text(form, "edDP"), "24000");
                       auto* grid = child<QTableWidget>(form, "gridST");
                       EXPECT_EQ(grid->columnCount(), 3);
                       EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "V5");
                       // Row 0 holds the levels and row 1 the slopes, with one decimal and one
                       // column per lead.
                       EXPECT_EQ(grid->item(0, 0)->text(), "-0.5");
                       EXPECT_EQ(grid->item(1, 1)->text(), "-1.1");
                       QTest::mouseClick(child<QPushButton>(form, "btOK"), Qt::LeftButton);
                     }),
            mrOk);
  EXPECT_EQ(form.duration, 3900);
  EXPECT_EQ(form.speed, 5.4);
  EXPECT_EQ(form.doubleProduct, 24000);
  EXPECT_EQ(form.comment, "Etapa 3");

  // Typing the heart rate and systolic pressure recomputes the double product.
  form.show();
  // The product follows the typing at once: 120 x 150 = 18000.
  child<QLineEdit>(form, "edBPM")->setText("120");
  child<QLineEdit>(form, "edSysBP")->setText("150");
  EXPECT_EQ(text(form, "edDP"), "18000");
  child<QLineEdit>(form, "edSysBP")->setText("");
  EXPECT_EQ(text(form, "edDP"), "");
  // Unlike the decimal fields, this needs a plain whole number; "1a" empties the product just as a
  // blank does.
  child<QLineEdit>(form, "edSysBP")->setText("1a");
  EXPECT_EQ(text(form, "edDP"), "");
  form.reject();

  // The type is read again on each showing, so the same form can change kind. The speed is then
  // blank although its member still holds 5.4.
  form.protocolType = 1;
  form.workload = 450;
  form.show();
  EXPECT_EQ(text(form, "edWorkload"), "450.0");
  EXPECT_EQ(text(form, "edSpeed"), "");
  EXPECT_FALSE(child<QLineEdit>(form, "edIncline")->isEnabled());
  form.reject();
}

}  // namespace

namespace {

// On a Spanish desktop the values show with a decimal comma, and a comma or a point typed
// reads back.
TEST_F(SummaryEditTest, DecimalsInTheWorkstationsFormat) {
  // Set before the form is filled and shown, and put back to the C locale after the run, because
  // it applies to the whole process.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  TFormSummaryEdit form;
  fill(form);
  EXPECT_EQ(runModal(form,
                     [&] {
                       EXPECT_EQ(text(form, "edSpeed"), "5,4");
                       EXPECT_EQ(text(form, "edMETS"), "7,1");
                       EXPECT_EQ(child<QTableWidget>(form, "gridST")->item(0, 0)->text(), "-0,5");
                       child<QLineEdit>(form, "edSpeed")->setText("6,2");
                       // A point is typed on a comma desktop here and must still give 15.5, not 15
                       // or 155.
                       child<QLineEdit>(form, "edIncline")->setText("15.5");
                       child<QTableWidget>(form, "gridST")->item(1, 2)->setText("2,5");
                       form.accept();
                     }),
            mrOk);
  QLocale::setDefault(QLocale::c());
  EXPECT_DOUBLE_EQ(form.speed, 6.2);
  EXPECT_DOUBLE_EQ(form.incline, 15.5);
  EXPECT_DOUBLE_EQ(form.stSlope[2], 2.5);
  // Not edited, so this proves that the shown "7,1" is read back whole and not cut to 7 at the
  // comma.
  EXPECT_DOUBLE_EQ(form.mets, 7.1);
}

}  // namespace
