#pragma once
// The fields both stage dialogs share: duration "m:ss" and the set-points the protocol type
// offers (treadmill speed and incline, cycle-ergometer workload), read and checked in the
// order they are shown.
#include <QString>

#include <optional>

class QLineEdit;

namespace stagefields {

// "m:ss" (minutes of up to three digits) with seconds below 60 and a total above 0.
std::optional<double> durationSeconds(const QString& text);
// Whole minutes, however many, then the seconds, two digits each at least.
QString durationText(double seconds);

// Reads a set-point's text; nullopt refuses it.
using NumberReader = std::optional<double> (*)(const QString& text);

struct Editors {
  QLineEdit* duration;
  QLineEdit* speed;
  QLineEdit* incline;
  QLineEdit* workload;
};

struct Values {
  double duration = 0;  // seconds
  double speed = 0;
  double incline = 0;
  double workload = 0;
};

// The first field refused and the message id that says why.
struct Refusal {
  QLineEdit* field;
  const char* message;
};

// Reads the editors into `values`, the set-points only where `protocolType` (a
// TErgoProtocol::Type) offers them; the first refusal leaves the rest of `values` unread.
std::optional<Refusal> read(const Editors& editors, int protocolType, NumberReader number, Values& values);

}  // namespace stagefields
