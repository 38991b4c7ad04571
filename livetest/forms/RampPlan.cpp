/*
 * Converts between a ramp's few settings and the stage list of a TErgoProtocol, and computes
 * oxygen uptake for a speed and incline. buildStages writes a rest stage, 2n exercise stages and a
 * recovery stage; readBack recovers the settings from such a list by halving the exercise stages.
 * The two share the phase numbers, parameter names and units, so a change in one needs the same
 * change in the other. oxygenUptake and inclineTenthsFor are inverse to each other and take the
 * same coefficients.
 */
#include "RampPlan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "TErgoProtocol.h"
#include "Translation.h"

namespace {

struct Coefficients {
  float incline, speed;
};

// Jogging takes twice walking's factor for speed and half its factor for incline.
Coefficients coefficients(ExerciseType type) {
  return type == ExerciseType::walking ? Coefficients{0.3015f, 1.675f} : Coefficients{0.15075f, 3.35f};
}

enum Phase { rest = 0, exercise = 1, recovery = 2 };

void setStage(TErgoProtocolStage& stage, int phase, double seconds, bool printed, float speed,
              float incline) {
  stage.setPhase(phase);
  stage.setDuration(seconds);
  stage.setComment("");
  stage.setPrintStage(printed);
  stage.setStageVisible(printed);
  stage.setParameter("speed", speed, "km/h");
  stage.setParameter("incline", incline, "%");
}

// A value to the nearest tenth.
float tenth(double value) {
  return static_cast<float>(std::round(value * 10) / 10);
}

constexpr float joggingSpeed = 8.0f;
constexpr int maxEventMinutes = 4;

}  // namespace

// Walking at 5 km/h and 10 % gives 10 * (5 * 0.3015) + 5 * 1.675 + 3.5 = 26.95.
float RampPlan::oxygenUptake(ExerciseType type, float speed, float incline) {
  const Coefficients c = coefficients(type);
  return incline * (speed * c.incline) + speed * c.speed + 3.5f;
}

// Solves oxygenUptake for the incline: walking at 5 km/h with an uptake of 26.95 gives 15.075 /
// 1.5075 * 10 + 0.5 = 100.5, cut to 100 tenths, or 10 %.
int RampPlan::inclineTenthsFor(ExerciseType type, float vo2, float speed) {
  // Written as a negation so that NaN is refused as well; a speed of 0 would divide by zero below.
  if (!(speed > 0)) return 0;
  const Coefficients c = coefficients(type);
  const float tenths = (vo2 - speed * c.speed - 3.5f) / (speed * c.incline) * 10 + 0.5f;
  if (!std::isfinite(tenths)) return 0;
  // Clamped before the cast, because converting a float beyond int's range is undefined.
  return static_cast<int>(std::trunc(std::clamp(tenths, -1e6f, 1e6f)));
}

float RampPlan::predictedVO2Max(int age) {
  return (60 - 0.55f * static_cast<float>(age)) * 1.11f;
}

// All refusals come before clearStages, which is what leaves a refused protocol untouched. With
// the defaults (600 s, 3 to 6 km/h, events every 3 minutes) s0 is 30 and s1 is 60, so a stage
// lasts 20 s, n is 30 and every 9th exercise stage is printed.
const char* RampPlan::buildStages(TErgoProtocol& protocol) const {
  const float s0 = speedInit * 10, s1 = speedEnd * 10;
  const float g0 = inclineInit * 10, g1 = inclineEnd * 10;
  if (!(s1 > s0)) return i18n::N_("La velocidad final debe ser mayor que la inicial");
  if (testSeconds <= 0) return i18n::N_("La duración de la prueba debe ser mayor que cero");
  // One stage for every 0.1 km/h of speed rise.
  const float stageSeconds = std::floor(static_cast<float>(testSeconds) / (s1 - s0) + 0.5f);
  // Also keeps d from being 0 in the divisions below.
  if (stageSeconds < 1)
    return i18n::N_("La diferencia de velocidad es demasiado grande para la duración de la prueba");
  // Guarantees n of at least 2, so the steps never divide by n - 1 = 0.
  if (stageSeconds > static_cast<float>(testSeconds) / 2)
    return i18n::N_("La diferencia de velocidad es demasiado pequeña para la duración de la prueba");
  const int d = static_cast<int>(stageSeconds);
  const int n = testSeconds / d;
  const int printEvery = eventMinutes > 0 ? eventMinutes * 60 / d : 0;
  if (printEvery < 1) return i18n::N_("El intervalo de eventos debe abarcar al menos una etapa");

  // n stages have n - 1 steps between them, so the n-th stage lands on the final values: 30
  // stages, 29 steps.
  const float speedStep = (s1 - s0) / static_cast<float>(n - 1);
  const float inclineStep = (g1 - g0) / static_cast<float>(n - 1);
  protocol.clearStages();
  setStage(*protocol.insertStage(0), rest, 60, true, 0, 0);
  float s = s0, g = g0;
  // The second half goes on past the final values; with the defaults the last stage runs at about
  // 9.1 km/h.
  for (int j = 0; j < 2 * n; ++j) {
    setStage(*protocol.insertStage(j + 1), exercise, d, j % printEvery == 0, s * 0.1f, g * 0.1f);
    s += speedStep;
    g += inclineStep;
  }
  setStage(*protocol.insertStage(2 * n + 1), recovery, 300, true, speedRecovery, inclineRecovery);
  return nullptr;
}

std::optional<RampPlan> RampPlan::readBack(const TErgoProtocol& protocol) {
  std::vector<const TErgoProtocolStage*> stages;
  const TErgoProtocolStage* recoveryStage = nullptr;
  for (int i = 0; i < protocol.getStageCount(); ++i) {
    const TErgoProtocolStage* stage = protocol.getStage(i);
    if (stage->getPhase() == exercise) stages.push_back(stage);
    if (stage->getPhase() == recovery) recoveryStage = stage;
  }
  if (stages.empty()) return std::nullopt;
  // Only the first half of the exercise stages covers the test duration; max keeps a single stage
  // usable.
  const int n = std::max(1, static_cast<int>(stages.size()) / 2);
  const int d = static_cast<int>(std::lround(stages.front()->getDuration()));
  RampPlan plan;
  plan.testSeconds = n * d;
  plan.speedInit = tenth(stages.front()->getParameter("speed", "km/h"));
  plan.inclineInit = tenth(stages.front()->getParameter("incline", "%"));
  plan.speedEnd = tenth(stages[static_cast<size_t>(n - 1)]->getParameter("speed", "km/h"));
  plan.inclineEnd = tenth(stages[static_cast<size_t>(n - 1)]->getParameter("incline", "%"));
  if (recoveryStage) {
    plan.speedRecovery = tenth(recoveryStage->getParameter("speed", "km/h"));
    plan.inclineRecovery = tenth(recoveryStage->getParameter("incline", "%"));
  }
  // The printed stages lie k stages apart, k = (minutes x 60) div d: the fewest whole minutes
  // that span k stages give k again.
  std::vector<int> printed;
  for (size_t j = 0; j < stages.size() && printed.size() < 2; ++j)
    if (stages[j]->getPrintStage()) printed.push_back(static_cast<int>(j));
  // With fewer than two printed stages the interval is at least taken to span the whole exercise
  // part.
  const int spacing = printed.size() == 2 ? printed[1] - printed[0] : static_cast<int>(stages.size());
  // Rounds up to whole minutes: 3 stages of 50 s are 150 s, giving 3 minutes, and 180 div 50 is 3
  // stages again.
  const int minutes = (spacing * d + 59) / 60;
  plan.eventMinutes = std::clamp(minutes, 0, maxEventMinutes);
  return plan;
}

ExerciseType RampPlan::exerciseType() const {
  return speedInit >= joggingSpeed ? ExerciseType::jogging : ExerciseType::walking;
}
