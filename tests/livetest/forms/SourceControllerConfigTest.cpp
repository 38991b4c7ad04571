// The acquisition-device and exercise-machine dialogs against the settings file and the
// controller library's lists.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>

#include <string>

#include "SettingsDialogFixture.h"
#include "TErgoController.h"
#include "TFormControllerConfig.h"
#include "TFormSourceConfig.h"

namespace {

using DeviceDialogsTest = SettingsDialogFixture;

bool checked(QDialog& dialog, const char* name) {
  return dialog.findChild<QAbstractButton*>(name)->isChecked();
}

// The stored device in any letter case checks its button; any other text leaves both as
// they were, here unchecked at the first showing and "Puerto USB" afterwards.
TEST_F(DeviceDialogsTest, SourceShowsStoredDevice) {
  struct Case {
    const char* source;
    bool usb, demo;
  };
  const Case firstShowing[] = {{"uSb", true, false}, {"Demo", false, true}, {"serial", false, false}};
  for (const Case& c : firstShowing) {
    SCOPED_TRACE(c.source);
    db->setConfigString("adquisition/source", c.source);
    TFormSourceConfig form;
    show(
        form,
        [&] {
          EXPECT_EQ(checked(form, "rbUSBPort"), c.usb);
          EXPECT_EQ(checked(form, "rbDemo"), c.demo);
        },
        "btCancel");
  }
  TFormSourceConfig form;
  db->setConfigString("adquisition/source", "usb");
  show(
      form, [] {}, "btCancel");
  db->setConfigString("adquisition/source", "serial");
  show(
      form, [&] { EXPECT_TRUE(checked(form, "rbUSBPort")); }, "btCancel");
}

TEST_F(DeviceDialogsTest, SourceOkWritesDeviceAndCm5) {
  db->setConfigString("adquisition/source", "usb");
  TFormSourceConfig form;
  const auto showing = show(
      form,
      [&] {
        EXPECT_FALSE(checked(form, "cbCM5"));
        click(form, "rbDemo");
        click(form, "cbCM5");
      },
      "btOK");
  EXPECT_EQ(showing.result, mrOk);
  EXPECT_EQ(showing.changes,
            (SettingsValues{{"Config/adquisition/source", "DEMO"}, {"Config/show/CM5", "1"}}));
}

TEST_F(DeviceDialogsTest, SourceRequiredOnOk) {
  TFormSourceConfig form;
  QString message;
  const auto showing = show(
      form,
      [&] {
        click(form, "cbCM5");
        answerNextMessage(QMessageBox::Ok, &message);
      },
      "btOK");
  EXPECT_EQ(message, "Debe seleccionar el dispositivo de adquisición.");
  EXPECT_EQ(showing.result, mrCancel);
  EXPECT_TRUE(showing.changes.empty());
}

QStringList items(QComboBox* box) {
  QStringList texts;
  for (int index = 0; index < box->count(); ++index) texts << box->itemText(index);
  return texts;
}

// The lists are the library's arrays, in their order: display names after the slash, ports
// as they are.
TEST_F(DeviceDialogsTest, ControllerListsFollowTheLibrary) {
  QStringList names, ports;
  for (const char* const* entry = TErgoController::controllerNames; *entry; ++entry) {
    const std::string text = *entry;
    names << QString::fromStdString(text.substr(text.find('/') + 1));
  }
  for (const char* const* port = TErgoController::controllerPorts; *port; ++port) ports << *port;
  ASSERT_EQ(names.size(), 9);
  TFormControllerConfig form;
  EXPECT_EQ(items(form.findChild<QComboBox*>("cbControllerName")), names);
  EXPECT_EQ(items(form.findChild<QComboBox*>("cbControllerPort")), ports);
}

// A stored type selects the first machine whose id begins it, letter case aside; a type
// that is only part of an id selects nothing new; the port matches in any case.
TEST_F(DeviceDialogsTest, ControllerSelectsStoredMachineAndPort) {
  struct Case {
    const char* type;
    const char* port;
    int machine, portIndex;  // selected indexes after the showing
  };
  const Case cases[] = {
      {"kipMachines", "COM2", 5, 1},           // the treadmill, not the cycle ergometer (6) chosen before
      {"TRACKMASTERTREADMILL", "com3", 0, 2},  // case ignored
      {"trackmaster", "COM9", 6, 3},           // part of an id, unknown port: selections kept
      {"testController-2", "COM6", 8, 5},      // the id begins the stored text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    db->setConfigString("controller/type", c.type);
    db->setConfigString("controller/port", c.port);
    TFormControllerConfig form;
    auto* machine = form.findChild<QComboBox*>("cbControllerName");
    auto* port = form.findChild<QComboBox*>("cbControllerPort");
    machine->setCurrentIndex(6);
    port->setCurrentIndex(3);
    show(
        form,
        [&] {
          EXPECT_TRUE(checked(form, "rbAutomatic"));
          EXPECT_TRUE(machine->isEnabled());
          EXPECT_EQ(machine->currentIndex(), c.machine);
          EXPECT_EQ(port->currentIndex(), c.portIndex);
          // The device the port opens is said under it.
          EXPECT_EQ(form.findChild<QLabel*>("lbPortDevice")->text().toStdString(),
                    "Abre el dispositivo " +
                        TErgoController::portDevice(TErgoController::controllerPorts[c.portIndex]));
        },
        "btCancel");
  }
}

// OK stores the array's own id and port; manual control stores empty texts for both.
TEST_F(DeviceDialogsTest, ControllerOkWritesIdAndPortOrNothingForManual) {
  TFormControllerConfig form;
  auto showing = show(
      form,
      [&] {
        EXPECT_TRUE(checked(form, "rbManual"));
        EXPECT_FALSE(form.findChild<QWidget*>("cbControllerName")->isEnabled());
        EXPECT_FALSE(form.findChild<QWidget*>("lbControllerPortLabel")->isEnabled());
        click(form, "rbAutomatic");
        EXPECT_EQ(form.findChild<QComboBox*>("cbControllerPort")->currentIndex(), 0);
        form.findChild<QComboBox*>("cbControllerName")->setCurrentIndex(6);
      },
      "btOK");
  EXPECT_EQ(showing.changes, (SettingsValues{{"Config/controller/type", "kipCicloErgometer"},
                                             {"Config/controller/port", "COM1"}}));

  showing = show(
      form,
      [&] {
        EXPECT_EQ(form.findChild<QComboBox*>("cbControllerName")->currentIndex(), 6) << "the cycle ergometer";
        click(form, "rbManual");
        EXPECT_FALSE(form.findChild<QWidget*>("cbControllerPort")->isEnabled());
      },
      "btOK");
  EXPECT_EQ(showing.changes,
            (SettingsValues{{"Config/controller/type", ""}, {"Config/controller/port", ""}}));
}

// Neither choice, or automatic control whose stored machine matched nothing at the first
// showing: the message and nothing written.
TEST_F(DeviceDialogsTest, ControllerChoiceRequiredOnOk) {
  db->setConfigString("controller/type", "treadmill");
  db->setConfigString("controller/port", "COM1");
  TFormControllerConfig form;
  QString message;
  const auto showing = show(
      form,
      [&] {
        EXPECT_EQ(form.findChild<QComboBox*>("cbControllerName")->currentIndex(), -1);
        answerNextMessage(QMessageBox::Ok, &message);
      },
      "btOK");
  EXPECT_EQ(message, "Debe seleccionar un equipo de ergometría.");
  EXPECT_TRUE(showing.changes.empty());
}

// Cancel after changing every choice writes nothing.
TEST_F(DeviceDialogsTest, CancelWritesNothing) {
  db->setConfigString("controller/type", "parkerTreadmill");
  db->setConfigString("controller/port", "COM4");
  TFormControllerConfig machine;
  EXPECT_TRUE(show(
                  machine, [&] { click(machine, "rbManual"); }, "btCancel")
                  .changes.empty());
  TFormSourceConfig source;
  EXPECT_TRUE(show(
                  source,
                  [&] {
                    click(source, "rbUSBPort");
                    click(source, "cbCM5");
                  },
                  "btCancel")
                  .changes.empty());
}

}  // namespace
