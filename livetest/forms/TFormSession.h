#pragma once
// The window in which one stress test runs: monitors sweeping from the moment it opens,
// "Iniciar" replacing the monitoring engine with one that detects beats, the protocol
// starting at the first beat with a heart rate, stage keys, the strip following the
// beats, the heart-rate readout and bars, the stage panel and the averaged-beat
// panels with the ST calipers. It copies the protocol and borrows the source, the study
// and the machine; closing while the protocol runs asks first and finishes it.
// Events are marked on the monitors, the strip and the space bar through the program's
// event dialog; strips print by hand and at the end of flagged stages. The window's choices (panels, monitor
// leads, cleared leads, strip lead, buttons) are read when it is built and stored when it is destroyed.
// No box stops the test: the engine's messages, refused pressures and failed prints show in one
// notice that the test runs behind, each kept, the newest first, until the notice is closed.
// N and R (and their buttons) act when pressed; a second press of the same within a second
// is ignored.
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "IErgoManagerObserver.h"
#include "TErgoProtocol.h"
#include "TSessionEventMarker.h"

class MachineLink;
class QMessageBox;
class PrintQueues;
class QPrinter;
class SessionAverages;
class SessionBand;
class SessionTrendPage;
class TErgoManager;
class TErgoStudy;
class TFrameConclusionView;
class TSignalMonitorDisplay;
class TSource;

namespace Ui {
class TFormSession;
}

class TFormSession : public QDialog {
 public:
  static constexpr int leadCount = 13;
  static constexpr const char* leadNames[leadCount] = {"I",  "II", "III", "aVR", "aVL", "aVF", "V1",
                                                       "V2", "V3", "V4",  "V5",  "V6",  "CM5"};

  // The machine may be null. A failure after the engine started stops it before it
  // propagates.
  TFormSession(QWidget* owner, TSource* source, TErgoStudy* study, const TErgoProtocol* protocol,
               MachineLink* machine);
  ~TFormSession() override;

  void retranslateUi();

  TErgoManager* getEngine() const { return engine.get(); }
  const TErgoProtocol& getProtocol() const { return protocol; }
  TErgoStudy* getStudy() const { return study; }
  // 1-based number of the current stage in the study.
  int getStageNumber() const { return stageNumber; }
  bool isShowCM5() const { return showCM5; }

  // Command handlers.
  void btStartClick();
  void btNextStageClick();
  void btRecoveryClick();
  // A close request, as the close box.
  void btEndClick();
  void sbSpeedClick();
  // Keys of the window, the monitors, the strip and the scale lists.
  void formKeyPress(QChar key);
  // The stage keys and Escape wherever the focus is in the window, except that fields which
  // take text type N and R; a key held down acts once. True when the key was taken.
  bool takeWindowKey(const QKeyEvent& key);

  // Displays.
  void checkFilterClick();
  void btZoomInClick();
  void btZoomOutClick();
  void cbScaleChange();
  void cbTimeScaleChange();
  void sbStripClick();
  void sbTablesClick();
  void comboEcgDisplayChannelChange();
  void panelMonitorResize();

  // Event marks over the strip's visible span (double click, space bar), a monitor's span
  // (double click) and the strip printed by hand ("Imprimir trazado actual").
  void markStrip();
  void markMonitor(TSignalMonitorDisplay* monitor);
  // 10 s around a trend chart's selected time (days).
  void markTrend(double selectedTime);
  void tbPrintClick();

  // Strips print here; null prints on the queue chosen last, else the default. Borrowed.
  QPrinter* printer = nullptr;
  // The machine's print queues when not CUPS's (tests).
  std::shared_ptr<PrintQueues> printQueues;
  // Sounds the tone of a beat; must not block. By default the system's beep.
  std::function<void()> beep;
  // The recording stamp "yyyymmddhhnnss" given to the protocol start; the local time by default.
  std::function<std::string()> clock;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TErgoEventListener : public IErgoManagerObserver {
   public:
    explicit TErgoEventListener(TFormSession* form) : form(form) {}
    void onDataUpdated() override { form->dataUpdated(); }
    void onBeat(TBeat* beat) override { form->beat(beat); }
    void onProtocolStarted() override {
      if (form->isVisible()) form->protocolStarted();
    }
    void onStageChanged() override {
      if (form->isVisible()) form->stageChanged();
    }
    void onProtocolEnded() override {
      if (form->isVisible()) form->close();
    }
    void onMessage(const char* text) override { form->message(text); }

   private:
    TFormSession* form;
  };

  void connectControls();
  void setUpDisplays();
  void applyColorGroup();
  void fillLeadLists();
  void setInitialCommandState();
  void attachMonitors();
  void loadChoices();
  void storeChoices();
  void tb3CClick();
  void templateChosen(int index);

  void dataUpdated();
  void beat(TBeat* beat);
  void protocolStarted();
  void stageChanged();
  void showStage();
  void message(const char* text);
  // Whether a stage key or button pressed now acts: not within a second of the last stage key
  // or button that acted.
  bool stageCommandActs();
  void showMachineState();

  void setMonitorSpan(double factor);
  // The strip report prints on the window's printer and tells its problems without blocking.
  TSessionStripReport& printingStrip();
  // Tells the technician without stopping the test: one notice, reused for the next text.
  void notify(const QString& text);
  // An event over `span` through the program's event dialog; nothing without the dialog.
  void markSpan(TSessionEventMarker::Span span, bool showInReport, TSessionEventMarker::Action action);

  TSource* source;       // borrowed
  TErgoStudy* study;     // borrowed
  MachineLink* machine;  // borrowed, may be null
  TErgoProtocol protocol;
  std::string speedUnits, inclineUnits, workloadUnits;
  bool showCM5 = false;
  int maxHeartRateMark = 120;
  int subMaxHeartRateMark = 60;
  std::array<int, 3> phaseCounters{};
  int stageNumber = 1;
  std::unique_ptr<Ui::TFormSession> ui;
  TFrameConclusionView* conclusion = nullptr;
  std::unique_ptr<SessionAverages> averages;
  TErgoEventListener listener{this};
  std::unique_ptr<TErgoManager> engine;
  std::unique_ptr<TSessionStripReport> stripReport;  // over the current engine
  QPointer<QMessageBox> notice;                      // the last notice, while shown
  QStringList noticeTexts;                           // its messages, the newest first
  QElapsedTimer lastStageCommand;                    // since the last N or R that acted
};
