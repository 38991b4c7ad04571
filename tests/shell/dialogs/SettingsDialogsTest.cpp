// The filter, ST-calculation and working-units dialogs against the settings file.
#include <QCheckBox>
#include <QMessageBox>
#include <QRadioButton>

#include <vector>

#include "SettingsDialogFixture.h"
#include "TFormFilterConfig.h"
#include "TFormSTCalcConfig.h"
#include "TFormWorkingUnitsConfig.h"

namespace {

using SettingsDialogsTest = SettingsDialogFixture;

// Looks the button up as QAbstractButton, the common base of check boxes and radio buttons, so one
// helper serves both. The name must exist in the dialog, because the pointer is used without a
// test.
bool checked(QDialog& dialog, const char* name) {
  return dialog.findChild<QAbstractButton*>(name)->isChecked();
}
// isEnabled() is also false when a parent widget is disabled, so this tells whether the user can
// reach the control, however it was switched off.
bool enabled(QDialog& dialog, const char* name) {
  return dialog.findChild<QWidget*>(name)->isEnabled();
}

TEST_F(SettingsDialogsTest, FilterDefaultsShownAndWrittenOnOk) {
  TFormFilterConfig form;
  const auto showing = show(
      form,
      [&] {
        EXPECT_TRUE(checked(form, "checkBaseline"));
        EXPECT_TRUE(checked(form, "checkFilter"));
        EXPECT_TRUE(checked(form, "rbNotch50hz"));
        EXPECT_TRUE(enabled(form, "rbLowpass35hz"));
        // Radio buttons exclude each other, so this replaces the 50 Hz choice. The next click
        // toggles a box that starts checked, hence "no" for the baseline below.
        click(form, "rbLowpass35hz");
        click(form, "checkBaseline");
      },
      "btOK");
  EXPECT_EQ(showing.result, mrOk);
  // The keys in `changes` carry the "Config/" prefix, which the names passed to setConfigString
  // leave out.
  EXPECT_EQ(showing.changes,
            (SettingsValues{{"Config/filter/baseline", "no"}, {"Config/filter/noise", "lowpass35hz"}}));
}

// What a stored noise value shows, and what OK writes back; the names are exact, so
// capitals read as no filter.
TEST_F(SettingsDialogsTest, FilterShowsStoredNoiseFilter) {
  struct Case {
    const char* noise;
    bool filterOn;
    const char* radio;        // checked, or null
    // Empty means that OK left the settings as they were: a stored "no" is written back as "no"
    // and does not count as a change, while "NOTCH50HZ" becomes "no" and does.
    SettingsValues okWrites;  // beyond the same value written back
  };
  const SettingsValues noFilter{{"Config/filter/noise", "no"}};
  const Case cases[] = {{"notch60hz", true, "rbNotch60hz", {}},
                        {"lowpass35hz", true, "rbLowpass35hz", {}},
                        {"no", false, nullptr, {}},
                        {"NOTCH50HZ", false, nullptr, noFilter},
                        {"bandpass", false, nullptr, noFilter}};
  // Stored up front so that writing the baseline back changes nothing; a default that was not
  // stored before would show up among the changes of each case.
  db->setConfigString("filter/baseline", "yes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noise);
    db->setConfigString("filter/noise", c.noise);
    // A new dialog per case, so no button state carries over from the previous noise value.
    TFormFilterConfig form;
    const auto showing = show(
        form,
        [&] {
          EXPECT_EQ(checked(form, "checkFilter"), c.filterOn);
          for (const char* radio : {"rbNotch50hz", "rbNotch60hz", "rbLowpass35hz"}) {
            // The null test comes first because a std::string must not be compared with a null
            // pointer. With a null `radio` the expected value is false for all three buttons; with
            // "rbNotch60hz" it is true for that one alone.
            EXPECT_EQ(checked(form, radio), c.radio && std::string(radio) == c.radio) << radio;
            EXPECT_EQ(enabled(form, radio), c.filterOn) << radio;
          }
        },
        "btOK");
    EXPECT_EQ(showing.changes, c.okWrites);
  }
}

// Turning the filter on without a type: the message, the dialog stays open, nothing written
// (the baseline choice included).
TEST_F(SettingsDialogsTest, FilterWithoutTypeRefusedBeforeAnyWrite) {
  // With "no" stored, the filter box starts unchecked and no type is selected, so checking the box
  // below gives a filter without a type.
  db->setConfigString("filter/noise", "no");
  TFormFilterConfig form;
  QString message;
  bool stayedOpen = false;
  const auto showing = show(
      form,
      [&] {
        click(form, "checkBaseline");
        click(form, "checkFilter");
        // Set up before the click, since the message is modal and has to be answered before the
        // click can return.
        answerNextMessage(QMessageBox::Ok, &message);
        click(form, "btOK");
        // Read between the refused OK and the closing btCancel, the only moment that shows whether
        // the dialog survived the refusal.
        stayedOpen = form.isVisible();
      },
      "btCancel");
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(message, "Debe seleccionar un tipo de filtro");
  EXPECT_EQ(showing.result, mrCancel);
  EXPECT_TRUE(showing.changes.empty());
}

TEST_F(SettingsDialogsTest, StMethodReadWithoutCaseAndWrittenInLowerCase) {
  db->setConfigString("process/STCalc", "AUTO");
  TFormSTCalcConfig form;
  const auto showing = show(
      form,
      [&] {
        EXPECT_TRUE(checked(form, "rbAuto"));
        EXPECT_FALSE(checked(form, "rbManual"));
        EXPECT_TRUE(checked(form, "rbJ80"));  // the built-in ST point
      },
      "btOK");
  // Both entries count as changes: "AUTO" and "auto" differ as stored text, and the ST point was
  // only a built-in default until OK wrote it.
  EXPECT_EQ(showing.changes,
            (SettingsValues{{"Config/process/STCalc", "auto"}, {"Config/process/STPoint", "80"}}));
}

TEST_F(SettingsDialogsTest, StPointJPlus60ShownAndWritten) {
  db->setConfigString("process/STPoint", "60");
  TFormSTCalcConfig form;
  auto showing = show(
      form, [&] { EXPECT_TRUE(checked(form, "rbJ60")); }, "btOK");
  // The point is written back as the same "60", so only the method, not stored before, appears.
  EXPECT_EQ(showing.changes, (SettingsValues{{"Config/process/STCalc", "manual"}}));
  // The second showing starts from what the first OK stored, so the method is now unchanged and
  // only the point differs.
  showing = show(
      form, [&] { click(form, "rbJ80"); }, "btOK");
  EXPECT_EQ(showing.changes, (SettingsValues{{"Config/process/STPoint", "80"}}));
}

TEST_F(SettingsDialogsTest, StMethodRequiredOnOk) {
  // A value that names neither method leaves both radio buttons unchecked, which is the state OK
  // has to refuse.
  db->setConfigString("process/STCalc", "calipers");
  TFormSTCalcConfig form;
  QString message;
  const auto showing = show(
      form,
      [&] {
        EXPECT_FALSE(checked(form, "rbManual"));
        EXPECT_FALSE(checked(form, "rbAuto"));
        answerNextMessage(QMessageBox::Ok, &message);
      },
      "btOK");
  EXPECT_EQ(message, "Debe seleccionar un método de cálculo.");
  EXPECT_EQ(showing.result, mrCancel);
  // Covers the ST point too: it is not stored here, so writing its default would have appeared as
  // a change.
  EXPECT_TRUE(showing.changes.empty());
}

TEST_F(SettingsDialogsTest, UnitsDefaultsAndCapitalsShownAndWrittenInLowerCase) {
  TFormWorkingUnitsConfig form;
  auto showing = show(
      form,
      [&] {
        EXPECT_TRUE(checked(form, "rbSpeedKMH"));
        EXPECT_TRUE(checked(form, "rbWorkloadKGMMIN"));
      },
      "btOK");
  EXPECT_EQ(showing.changes, (SettingsValues{{"Config/workingUnits/treadmillSpeed", "km/h"},
                                             {"Config/workingUnits/ergometerWorkload", "kgm/min"}}));

  // Set while the same dialog object is closed: the second showing must read the settings again,
  // not keep what the first one loaded.
  db->setConfigString("workingUnits/treadmillSpeed", "MPH");
  db->setConfigString("workingUnits/ergometerWorkload", "Watts");
  showing = show(
      form,
      [&] {
        EXPECT_TRUE(checked(form, "rbSpeedMPH"));
        EXPECT_TRUE(checked(form, "rbWorkloadWATTS"));
      },
      "btOK");
  EXPECT_EQ(showing.changes, (SettingsValues{{"Config/workingUnits/treadmillSpeed", "mph"},
                                             {"Config/workingUnits/ergometerWorkload", "watts"}}));
}

// An unknown speed unit at the first showing: its message, no speed button, and OK writes
// the workload only.
TEST_F(SettingsDialogsTest, UnitsUnknownSpeedReportedAndLeftUnwritten) {
  db->setConfigString("workingUnits/treadmillSpeed", "m/s");
  TFormWorkingUnitsConfig form;
  QString message;
  // Has to precede show(), because the message comes up while the dialog is loading its values,
  // before the steps run.
  answerNextMessage(QMessageBox::Ok, &message);
  const auto showing = show(
      form,
      [&] {
        EXPECT_FALSE(checked(form, "rbSpeedKMH"));
        EXPECT_FALSE(checked(form, "rbSpeedMPH"));
        click(form, "rbWorkloadWATTS");
      },
      "btOK");
  EXPECT_EQ(message, "Valor de configuración workingUnits/treadmillSpeed inválido");
  EXPECT_EQ(showing.result, mrOk);
  // The speed is absent because no button is selected for it; the stored "m/s" stays as it was.
  EXPECT_EQ(showing.changes, (SettingsValues{{"Config/workingUnits/ergometerWorkload", "watts"}}));
}

// Cancel after changing every control writes nothing.
TEST_F(SettingsDialogsTest, CancelWritesNothing) {
  TFormFilterConfig filter;
  TFormSTCalcConfig st;
  TFormWorkingUnitsConfig units;
  struct Case {
    // A reference, since a QDialog cannot be copied; the three dialogs above must outlive the
    // table.
    QDialog& form;
    std::vector<const char*> clicks;
  };
  // "checkFilter" is clicked last: the filter starts on, and switching it off disables the type
  // buttons, so "rbNotch60hz" has to be clicked before it.
  const Case cases[] = {{filter, {"checkBaseline", "rbNotch60hz", "checkFilter"}},
                        {st, {"rbAuto", "rbJ60"}},
                        {units, {"rbSpeedMPH", "rbWorkloadWATTS"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.objectName().toStdString());
    const auto showing = show(
        c.form,
        [&] {
          for (const char* name : c.clicks) click(c.form, name);
        },
        "btCancel");
    EXPECT_EQ(showing.result, mrCancel);
    EXPECT_TRUE(showing.changes.empty());
  }
}

}  // namespace
