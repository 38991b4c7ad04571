#pragma once
// Event marks of the live test window: each trigger proposes a span of recording time in
// the event dialog, which the user describes and sends to the study's events, to the
// strip printer or to both. Marks act only while the protocol runs.
#include <memory>
#include <string>

class TErgoManager;
class TErgoStudy;
class TFormEventEditor;
class TSessionStripReport;

class TSessionEventMarker {
 public:
  enum Action { save = 0, print = 1, both = 2 };
  struct Span {
    double start = 0.0;  // seconds of recording time
    double end = 0.0;
  };

  // The spans the triggers propose: the strip's visible span, a monitor's span ending at
  // the recording's end, 10 s centred on a trend chart's clicked time.
  static Span stripSpan(double visibleStart, double visibleSpan);
  static Span monitorSpan(double recordingDuration, double monitorSpan);
  static Span trendSpan(double clickedTime);

  // Borrows everything; the dialog is the program's one event dialog unless given (one of
  // the marker's own while the program has none).
  TSessionEventMarker(TErgoManager* engine, TErgoStudy* study, TSessionStripReport* strip,
                      TFormEventEditor* dialog = nullptr);
  ~TSessionEventMarker();

  // Shows the dialog with the span (a start before the recording's start counts as 0) and
  // stores, prints or both as chosen there. False when the protocol is not running, the
  // dialog was cancelled or the chosen print did not go out.
  bool mark(const std::string& description, Span span, bool showInReport, Action action);

 private:
  TErgoManager* engine;
  TErgoStudy* study;
  TSessionStripReport* strip;
  TFormEventEditor* dialog;
  std::unique_ptr<TFormEventEditor> ownDialog;
};
