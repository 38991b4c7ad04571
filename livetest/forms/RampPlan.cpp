#include "RampPlan.h"

#include <algorithm>
#include <cmath>

#include "TErgoProtocol.h"
#include "Translation.h"

namespace {

struct Coefficients {
  float incline, speed;
};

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

}  // namespace

float RampPlan::oxygenUptake(ExerciseType type, float speed, float incline) {
  const Coefficients c = coefficients(type);
  return incline * (speed * c.incline) + speed * c.speed + 3.5f;
}

int RampPlan::inclineTenthsFor(ExerciseType type, float vo2, float speed) {
  if (!(speed > 0)) return 0;
  const Coefficients c = coefficients(type);
  const float tenths = (vo2 - speed * c.speed - 3.5f) / (speed * c.incline) * 10 + 0.5f;
  if (!std::isfinite(tenths)) return 0;
  return static_cast<int>(std::trunc(std::clamp(tenths, -1e6f, 1e6f)));
}

float RampPlan::predictedVO2Max(int age) {
  return (60 - 0.55f * static_cast<float>(age)) * 1.11f;
}

const char* RampPlan::buildStages(TErgoProtocol& protocol) const {
  const float s0 = speedInit * 10, s1 = speedEnd * 10;
  const float g0 = inclineInit * 10, g1 = inclineEnd * 10;
  if (!(s1 > s0)) return i18n::N_("La velocidad final debe ser mayor que la inicial");
  if (testSeconds <= 0) return i18n::N_("La duración de la prueba debe ser mayor que cero");
  // One stage for every 0.1 km/h of speed rise.
  const float stageSeconds = std::floor(static_cast<float>(testSeconds) / (s1 - s0) + 0.5f);
  if (stageSeconds < 1)
    return i18n::N_("La diferencia de velocidad es demasiado grande para la duración de la prueba");
  if (stageSeconds > static_cast<float>(testSeconds) / 2)
    return i18n::N_("La diferencia de velocidad es demasiado pequeña para la duración de la prueba");
  const int d = static_cast<int>(stageSeconds);
  const int n = testSeconds / d;
  const int printEvery = eventMinutes > 0 ? eventMinutes * 60 / d : 0;
  if (printEvery < 1) return i18n::N_("El intervalo de eventos debe abarcar al menos una etapa");

  const float speedStep = (s1 - s0) / static_cast<float>(n - 1);
  const float inclineStep = (g1 - g0) / static_cast<float>(n - 1);
  protocol.clearStages();
  setStage(*protocol.insertStage(0), rest, 60, true, 0, 0);
  float s = s0, g = g0;
  for (int j = 0; j < 2 * n; ++j) {
    setStage(*protocol.insertStage(j + 1), exercise, d, j % printEvery == 0, s * 0.1f, g * 0.1f);
    s += speedStep;
    g += inclineStep;
  }
  setStage(*protocol.insertStage(2 * n + 1), recovery, 300, true, speedRecovery, inclineRecovery);
  return nullptr;
}
