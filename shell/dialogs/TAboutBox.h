#pragma once
// The about box: the program's name and version, a support note and two links (the
// support mail address and the web site) that turn blue under the pointer and open with
// the desktop's mail program and browser. It reads and stores nothing.
#include <QDialog>
#include <QString>

#include <memory>

class QLabel;

namespace Ui {
class TAboutBox;
}

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* supportAddress = "soporte@dorlenta.example";
  static constexpr const char* webAddress = "https://www.dorlenta.example";

  explicit TAboutBox(QWidget* owner = nullptr);
  ~TAboutBox() override;

  void retranslateUi();
  // The version of this build of the program.
  static QString getFileVersion();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setTexts();
  void setLinkColor(QLabel* link, bool hovered);
  void TechSupportClick();
  void WebSiteClick();

  std::unique_ptr<Ui::TAboutBox> ui;
};

extern TAboutBox* AboutBox;
