#pragma once
// A paint box: shows the picture its host drew off-screen, copied in one operation.
#include <QImage>
#include <QWidget>

#include <functional>

class PictureBox : public QWidget {
 public:
  explicit PictureBox(QWidget* parent = nullptr) : QWidget(parent) {}

  void setPicture(const QImage& image);
  const QImage& picture() const { return image; }

  // After every resize: the host draws again.
  std::function<void(PictureBox* sender)> OnResize;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage image;
};
