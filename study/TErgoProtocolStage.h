#pragma once
// One stage of a test protocol: its phase, duration, flags, machine parameters and
// comment. Parameters are stored in their default units ("km/h", "%", "watts") and
// converted on the way in and out.
#include <map>
#include <string>

class TErgoProtocolStage {
 public:
  TErgoProtocolStage() = default;

  int getPhase() const { return phase; }
  void setPhase(int value) { phase = value; }
  double getDuration() const { return duration; }
  void setDuration(double seconds) { duration = seconds; }
  bool getPrintStage() const { return printStage; }
  void setPrintStage(bool value) { printStage = value; }
  bool getStageVisible() const { return stageVisible; }
  void setStageVisible(bool value) { stageVisible = value; }
  const std::string& getComment() const { return comment; }
  void setComment(const std::string& text) { comment = text; }

  // The stored value in the given units; 0 when the stage holds no such parameter.
  double getParameter(const std::string& name, const std::string& units) const;
  // Stores the value given in `units` under `name`. The entry is added (holding 0)
  // before the conversion, so it stays when the conversion throws.
  void setParameter(const std::string& name, double value, const std::string& units);

  static std::string getDefaultUnits(const std::string& name);
  // Whether the parameter is known and the units are among its units.
  static bool hasUnits(const std::string& name, const std::string& units);
  static double convertFromDefaultUnits(const std::string& name, double value, const std::string& units);
  static double convertToDefaultUnits(const std::string& name, double value, const std::string& units);

 private:
  int phase = 0;  // 0 rest, 1 exercise, 2 recovery
  double duration = 180.0;
  bool printStage = false;
  bool stageVisible = true;
  std::map<std::string, double> parameters;
  std::string comment;
};
