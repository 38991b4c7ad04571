#pragma once
// A stored study for the report tests: 13 leads of 30 s without beats, and helpers for its
// protocol, results and events; the database global points at its database.
#include <QLocale>

#include "StudyFixture.h"
#include "TErgoEventList.h"
#include "TErgoReportData.h"
#include "TValue.h"
#include "TValueArray.h"

class ReportFixture : public StudyFixture {
 protected:
  ReportFixture() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ergoDatabase = &open();
    study = newStudy(*db);
    appendSamples(*study, 30 * 250);
  }
  ~ReportFixture() override {
    ergoDatabase = nullptr;
    QLocale::setDefault(QLocale::c());
  }

  void setValue(const std::string& name, double value) {
    dynamic_cast<TValue&>(*study->resultSet->getResult(name)).value = value;
  }
  void setValues(const std::string& name, std::vector<double> values) {
    dynamic_cast<TValueArray&>(*study->resultSet->getResult(name)).values = std::move(values);
  }

  // Stages of the given phases and durations (treadmill: speed and incline from the index).
  void setStages(std::initializer_list<std::pair<int, double>> stages, int type = 0, int mode = 0) {
    TErgoProtocol& protocol = *study->protocol;
    protocol.clearStages();
    protocol.setType(type);
    protocol.setMode(mode);
    protocol.setName("Bruce");
    for (const auto& [phase, duration] : stages) {
      TErgoProtocolStage* stage = protocol.insertStage(protocol.getStageCount());
      const int i = protocol.getStageCount();
      stage->setPhase(phase);
      stage->setDuration(duration);
      stage->setComment("etapa " + std::to_string(i));
      stage->setParameter("speed", 1.5 * i, "km/h");
      stage->setParameter("incline", 2.0 * i, "%");
      stage->setParameter("workload", 25.0 * i, "watts");
    }
  }

  TErgoEvent& addEvent(double position, double duration, const std::string& description, bool shown = true) {
    TErgoEvent& event = *study->eventList->addEvent();
    event.position = position;
    event.duration = duration;
    event.setDescription(description);
    event.showReport = shown;
    return event;
  }

  TErgoStudy* study = nullptr;
};
