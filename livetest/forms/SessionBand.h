#pragma once
// The live window's top band: the commands, the study data entry, the elapsed time, the
// protocol's stage panel and the heart-rate readout with its bars.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class TFrameSessionEntry;

namespace Ui {
class SessionBand;
}

class SessionBand : public QWidget {
 public:
  explicit SessionBand(QWidget* parent = nullptr);
  ~SessionBand() override;

  void retranslateUi();
  TFrameSessionEntry& entry() const { return *entryFrame; }

  // "Iniciar", "Próxima etapa", "Recuperación", "Finalizar".
  std::function<void()> OnStart, OnNextStage, OnRecovery, OnEnd;
  void setCommandsEnabled(bool start, bool nextStage, bool recovery, bool end);
  void focusStart();

  // The protocol's name and empty stage readouts; `type` 0 treadmill, 1 ergometer; the
  // stage clock and gauge only for a protocol of stages.
  void showProtocol(const std::string& name, int type, bool stages);
  void showStage(const QString& stage, const QString& duration);
  // The protocol's name says whether the machine is set by hand.
  void setMachineManual(bool manual);
  void showBelt(const QString& speed, const QString& incline);
  void showWorkload(const QString& workload);
  void showTimes(const QString& elapsed, const QString& inStage, int stagePercent);
  // The marks of the bars and the rate gauges.
  void setMarks(int maximum, int submaximal);
  void showRate(int rate);
  // "---", as before a test starts: the rate is unknown.
  void showNoRate();
  void setSpeedShown(bool shown);
  // The stage comment; `editable` starts an unmodified comment.
  void showComment(const QString& text, bool editable);

 private:
  std::unique_ptr<Ui::SessionBand> ui;
  TFrameSessionEntry* entryFrame;
  QString protocolName;
};
