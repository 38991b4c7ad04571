#pragma once
// The live test window over the demonstration recording at 20 times real time, on a protocol
// of the catalogue, with the steps a technician takes: "Iniciar" until the protocol runs, and
// "Finalizar" answered Yes.
#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>

#include "FormChild.h"
#include "MachineLink.h"
#include "ModalSteps.h"
#include "ReportViews.h"
#include "SessionFixture.h"
#include "TErgoManager.h"
#include "TFormEventEditor.h"
#include "TFormSession.h"

class TFormSessionTest : public SessionFixture {
 protected:
  std::unique_ptr<TFormSession> openWindow(const std::string& protocolName,
                                           const std::function<void(TErgoProtocol&)>& change = nullptr,
                                           TErgoController* machine = nullptr) {
    protocol = protocolNamed(protocolName);
    if (change) change(protocol);
    createStudy(protocol);
    source = demoSource();
    if (machine) link = std::make_unique<MachineLink>([machine] { return machine; }, [](TErgoController*) {});
    auto form = std::make_unique<TFormSession>(nullptr, source.get(), study, &protocol, link.get());
    form->clock = [] { return std::string("20261212213000"); };
    form->resize(1280, 900);
    return form;
  }

  // Bruce printing automatically, its rest stage flagged for printing.
  std::unique_ptr<TFormSession> openBruceThatPrintsItsRestStage() {
    registerReportViews();
    return openWindow("Bruce", [](TErgoProtocol& bruce) {
      bruce.setAutoPrint(true);
      bruce.getStage(0)->setPrintStage(true);
    });
  }

  // The event editor the window shows while it lives.
  struct InstalledEventEditor {
    InstalledEventEditor() { FormEventEditor = &dialog; }
    ~InstalledEventEditor() { FormEventEditor = nullptr; }
    TFormEventEditor dialog;
  };

  // "Iniciar", then the wait for the first beat with a heart rate.
  static void startProtocol(TFormSession& form) {
    child<QPushButton>(form, "btStart")->click();
    ASSERT_TRUE(waitUntil([&] { return form.getEngine()->protocolRunning; }));
  }

  static void endTest(TFormSession& form) {
    answerNextMessage(QMessageBox::Yes);
    child<QPushButton>(form, "btEnd")->click();
    EXPECT_FALSE(form.isVisible());
  }

  TErgoProtocol protocol;
  std::unique_ptr<TSimRealTimeSourceDouble> source;
  std::unique_ptr<MachineLink> link;  // the machine's command thread
};
