// The new-study action: the patient and study data, the acquisition source and the exercise
// machine, the study in the database, the live test window, then the after-test processing
// that ends in the study window. Every failure frees what the action made and leaves no
// study open in the database (a study already created stays on disk and is listed). The
// machine is released, its last stop answered or given up, before the next study and at the
// program's end.
#include <QDate>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QTimer>
#include <memory>

#include "BusyCursor.h"
#include "ClockTime.h"
#include "EcgGain.h"
#include "ErgoError.h"
#include "MachineLink.h"
#include "ModalResult.h"
#include "QtText.h"
#include "TErgoController.h"
#include "TErgoDatabase.h"
#include "TErgoManager.h"
#include "TErgoProtocol.h"
#include "TErgoStudy.h"
#include "TFormProtocolEdit.h"
#include "TFormSession.h"
#include "TFormSourceConfig.h"
#include "TFormStudy.h"
#include "TFormStudyData.h"
#include "TMainForm.h"
#include "TUSBSource.h"
#include "TextCompare.h"
#include "TextFormat.h"
#include "Translation.h"

using i18n::_;

namespace {

// The InbraSport cycle ergometer is never sent its load: it follows no load protocol.
constexpr const char* inbraSportErgometer = "inbraSportCicloErgometer";

}  // namespace

void TMainForm::FileNewExecute() {
  const std::string sourceKind = ergoDatabase->getConfigString("adquisition/source");
  if (sourceKind.empty()) {
    showAttention(qs(_("Debe definir el origen de la grabación para poder adquirir la señal.")));
    showModal(*FormSourceConfig);
    return;
  }
  if (FormProtocolEdit->protocol.getStageCount() == 0) {
    showAttention(
        qs(_("El protocolo seleccionado no tiene etapas.\nElija un protocolo en Configurar > "
             "Protocolos...")));
    return;
  }
  const std::string controllerType = ergoDatabase->getConfigString("controller/type");
  const std::string controllerPort = ergoDatabase->getConfigString("controller/port");
  TFormStudyData& dialog = *FormStudyData;
  dialog.newStudyMode = true;
  dialog.setRiskFactors(ergoDatabase->riskFactors);
  if (showModal(dialog) != mrOk) return;
  dialog.getRiskFactors(ergoDatabase->riskFactors);

  TErgoStudy* study = nullptr;
  try {
    const double gain = effectiveEcgGain(*ergoDatabase);
    std::unique_ptr<TSource> source;
    if (text::equalsIgnoringCase(sourceKind, "usb")) {
      if (!askOkCancel(
              qs(_("Conecte el dispositivo de adquisición al puerto USB y presione <Aceptar> cuando esté "
                   "listo."))))
        return;
      BusyCursor busy;
      source = std::make_unique<TUSBSource>();
    } else if (text::equalsIgnoringCase(sourceKind, "demo")) {
      auto demo =
          std::make_unique<TSimRealTimeSourceDouble>(demoRecording, 13, 250, gain, 2, 10, 0, demoSleep);
      demo->checkRecording();  // before a study exists
      source = std::move(demo);
    } else {
      throw ErgoError(_("El origen de grabación definido no es válido"));
    }
    releaseMachine();  // the last test's machine is freed first: it may hold the port
    if (!controllerType.empty()) {
      if (!askOkCancel(qs(i18n::substitute(
              _("Conecte el equipo de ergometría al puerto %s \ny presione <Aceptar> cuando esté listo."),
              {controllerPort}))))
        return;
      BusyCursor busy;
      machine = std::make_unique<MachineLink>(
          [&controllerType, &controllerPort] {
            return TErgoController::createController(controllerType.c_str(), controllerPort.c_str());
          },
          [](TErgoController* controller) { TErgoController::freeController(controller); },
          !text::equalsIgnoringCase(controllerType, inbraSportErgometer));
    }
    StudyRecord& record = dialog.studyRecord;
    record.ECGSampleFormat = "";
    record.ECGChannels = std::to_string(source->getChannelCount());
    record.ECGSamplingRate = std::to_string(source->getSampleRate());
    record.ECGResolution = std::to_string(source->getBitsPerSample());
    record.ECGGainMin = text::formatFixed(-gain, 2);
    record.ECGGainMax = text::formatFixed(gain, 2);
    const int protocolType = FormProtocolEdit->protocol.getType();
    record.protocolType = TErgoProtocol::typeText(protocolType);
    // A study closed before its protocol starts keeps the moment it was made.
    record.recordingDateTime = localTimeStamp();

    ergoDatabase->addPatient(dialog.patientRecord);
    study = ergoDatabase->createStudy(record);
    record.patientId = study->id;
    study->patientId = study->id;
    FormProtocolEdit->planRampFor(dialog.patientAge());
    const TErgoProtocol protocol = FormProtocolEdit->protocol;
    // The engine leaves a machine of the other kind, or one that cannot follow, alone.
    if (machine && !machine->takesLoads() && protocolType == TErgoProtocol::ergometer)
      showAttention(qs(
          _("ATENCIÓN: El cicloergómetro conectado no recibe la carga desde la PC.\n\nEl estudio se iniciará "
            "normalmente, pero el programa no accionará\nel equipo: deberá accionarlo en forma manual.")));
    else if (machine && !machine->fits(protocolType))
      showAttention(
          qs(_("ATENCIÓN: El tipo de protocolo seleccionado no coincide\ncon el tipo de equipo de ergometría "
               "conectado a la PC.\n\nEl estudio se iniciará normalmente, pero el programa no accionará\nel "
               "equipo: deberá accionarlo en forma manual.")));

    int year = 0, month = 0, day = 0;
    std::sscanf(study->studyDateTime.c_str(), "%4d%2d%2d", &year, &month, &day);
    const QDate date(year, month, day);
    if (!date.isValid()) throw ErgoError(_("Fecha de estudio inválida: ") + study->studyDateTime);
    {
      auto session = std::make_unique<TFormSession>(nullptr, source.get(), study, &protocol, machine.get());
      session->setWindowTitle(QStringLiteral("Ondrelix ECG - ") + studyWindowTitle(*study));
      session->setWindowState(Qt::WindowMaximized);
      hide();
      runSession(*session);
      show();
    }
    source.reset();
    TErgoStudy* recorded = study;
    study = nullptr;  // processing closes it, whatever happens
    const int studyId = recorded->id;
    const double end = recorded->signal->getDuration();
    finishRecordedStudy(recorded);
    // A command that failed after the live window closed (the stop at "Finalizar") is told
    // when it is known, over whatever window is shown then, and noted in the study.
    if (machine)
      machine->onFailure([this, studyId, end] {
        addMachineEvent(studyId, end, TErgoManager::stopFailedEvent);
        showAttention(
            qs(_("El equipo de ergometría no respondió al finalizar la prueba: la cinta o el "
                 "ergómetro puede seguir en marcha.\nDeténgalo en forma manual.")));
      });
  } catch (const std::exception& error) {
    show();
    if (study) ergoDatabase->closeStudy(study);
    showMessage(qs(_("Error al crear estudio: ")) + QString::fromUtf8(error.what()));
  } catch (...) {
    show();
    if (study) ergoDatabase->closeStudy(study);
    showMessage(qs(_("Error no especificado al crear estudio")));
  }
}

void TMainForm::releaseMachine() {
  if (!machine) return;
  if (!machine->idle()) {
    QProgressDialog waiting(
        qs(_("Esperando la respuesta del equipo de ergometría a la orden de detenerse...")), QString(), 0, 0,
        this);
    waiting.setObjectName(QStringLiteral("machineWait"));
    waiting.setWindowTitle(qs(_("Atención")));
    waiting.setWindowModality(Qt::ApplicationModal);
    waiting.setMinimumDuration(0);
    waiting.show();
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
      if (machine->idle()) loop.quit();
    });
    poll.start(50);
    loop.exec();
  }
  machine->finish();
  machine.reset();
}

void TMainForm::addMachineEvent(int studyId, double end, const char* text) {
  try {
    if (QMdiSubWindow* window = studyWindow(studyId)) {
      TErgoManager::addMachineEvent(*qobject_cast<TFormStudy*>(window->widget())->study, end, text);
      return;
    }
    TErgoStudy* study = ergoDatabase->openStudy(studyId);
    try {
      TErgoManager::addMachineEvent(*study, end, text);
    } catch (...) {
      ergoDatabase->closeStudy(study);
      throw;
    }
    ergoDatabase->closeStudy(study);
  } catch (const std::exception& error) {
    showMessage(qs(
        i18n::substitute(_("No se pudo anotar en el estudio %s que el equipo de ergometría no respondió: %s"),
                         {std::to_string(studyId), error.what()})));
  }
}
