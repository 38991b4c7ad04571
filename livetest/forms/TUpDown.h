#pragma once
// An up-down control: the arrows of a spin box without its text. Its position is shown by
// the edit it is paired with.
#include <QSpinBox>

class TUpDown : public QSpinBox {
  Q_OBJECT
 public:
  explicit TUpDown(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};
