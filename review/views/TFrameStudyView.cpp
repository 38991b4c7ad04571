#include "TFrameStudyView.h"

#include "ErgoError.h"

namespace {

// Not passed through the catalogue: it is meant for the developer.
constexpr const char* kNoStudy = "no debe invocarse este constructor";

}  // namespace

TFrameStudyView::TFrameStudyView(QWidget* owner, TErgoStudy* study) : QFrame(owner), study(study) {
  if (!study) throw ErgoError(kNoStudy);
  resize(320, 240);
}

TFrameStudyView::TFrameStudyView(QWidget* owner) : QFrame(owner) {
  throw ErgoError(kNoStudy);
}
