/*
 * Converts stage durations between text and seconds, and reads a stage's editors into values in
 * the order shown. read takes the duration first, then the set-points of the protocol type, and
 * returns at the first field that fails, so the caller gets that one editor and its message.
 */
#include "StageFields.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "TErgoProtocol.h"
#include "Translation.h"

namespace stagefields {

std::optional<double> durationSeconds(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,3})\\s*:\\s*(\\d{1,2})\\s*$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int minutes = match.captured(1).toInt();
  const int seconds = match.captured(2).toInt();
  // "1:30" gives 1 * 60 + 30 = 90, while "0:75" fails on its seconds and "0:00" on its total.
  if (seconds > 59 || minutes * 60 + seconds <= 0) return std::nullopt;
  return minutes * 60.0 + seconds;
}

QString durationText(double seconds) {
  // The half millisecond lifts a value just short of a whole second: 89.9996 shows as 01:30, 89.5
  // as 01:29.
  const long long total = std::llround(std::floor(std::max(0.0, seconds) + 0.0005));
  return QString::asprintf("%02lld:%02lld", total / 60, total % 60);
}

std::optional<Refusal> read(const Editors& editors, int protocolType, NumberReader number, Values& values) {
  const auto setPoint = [number](QLineEdit* editor, double& value) {
    const auto read = number(editor->text());
    // A refused text leaves the value as it was; zero is accepted.
    if (!read || *read < 0) return false;
    value = *read;
    return true;
  };
  const auto duration = durationSeconds(editors.duration->text());
  if (!duration) return Refusal{editors.duration, i18n::N_("Debe ingresar un valor válido para la duración")};
  values.duration = *duration;
  if (protocolType == TErgoProtocol::treadmill) {
    if (!setPoint(editors.speed, values.speed))
      return Refusal{editors.speed, i18n::N_("Debe ingresar un valor válido para la velocidad")};
    if (!setPoint(editors.incline, values.incline))
      return Refusal{editors.incline, i18n::N_("Debe ingresar un valor válido para la inclinación")};
  } else if (protocolType == TErgoProtocol::ergometer && !setPoint(editors.workload, values.workload)) {
    return Refusal{editors.workload, i18n::N_("Debe ingresar un valor válido para la carga de trabajo")};
  }
  return std::nullopt;
}

}  // namespace stagefields
