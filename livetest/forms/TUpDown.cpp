/*
 * Hides the spin box's line edit, refuses keyboard focus and pins the width, so only the arrows
 * remain in use.
 */
#include "TUpDown.h"

#include <QLineEdit>

namespace {

constexpr int arrowsWidth = 18;

}  // namespace

TUpDown::TUpDown(QWidget* parent) : QSpinBox(parent) {
  lineEdit()->hide();
  setFocusPolicy(Qt::NoFocus);
  setFixedWidth(arrowsWidth);
}

QSize TUpDown::sizeHint() const {
  return {arrowsWidth, QSpinBox::sizeHint().height()};
}

QSize TUpDown::minimumSizeHint() const {
  return sizeHint();
}
