/*
 * Builds a dialog from a generated form, two pictures painted in code, and texts that change with
 * the language. Both pictures use the same beat curve, scaled to the rectangle each one passes.
 * The texts are set once at construction and again after every retranslation. The two links are
 * plain labels: the constructor makes the dialog their event filter, and the filter turns mouse
 * moves into link colours and button releases into calls that open the address through the
 * desktop.
 */
#include "TAboutBox.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "BusyCursor.h"
#include "CatalogueTranslator.h"
#include "ColorCode.h"
#include "QtText.h"
#include "Translation.h"
#include "ui_TAboutBox.h"

TAboutBox* AboutBox = nullptr;

namespace {

constexpr const char* productVersion = "1.10";
constexpr long linkHoverColor = 0xFF0000;  // blue, 0x00BBGGRR

// One beat of an ECG trace across the rectangle.
QPainterPath beatPath(const QRectF& area) {
  // h is half the height, so the peak touches the top edge: for QRectF(4, 70, 90, 70) the baseline
  // is 105, h is 35 and the peak lies at (49, 70).
  const double x = area.left(), w = area.width(), y = area.center().y(), h = area.height() / 2;
  QPainterPath path({x, y});
  path.lineTo(x + 0.20 * w, y);
  // A quadratic curve rises only half as far as its control point, so this bump is 0.075 h high.
  path.quadTo(x + 0.26 * w, y - 0.15 * h, x + 0.32 * w, y);
  path.lineTo(x + 0.40 * w, y);
  path.lineTo(x + 0.44 * w, y + 0.2 * h);
  path.lineTo(x + 0.50 * w, y - h);
  path.lineTo(x + 0.56 * w, y + 0.35 * h);
  path.lineTo(x + 0.60 * w, y);
  path.quadTo(x + 0.72 * w, y - 0.3 * h, x + 0.84 * w, y);
  path.lineTo(x + w, y);
  return path;
}

QPixmap sidePicture() {
  QPixmap picture(98, 212);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient shade(0, 0, 0, 212);
  shade.setColorAt(0, QColor(0, 70, 130));
  shade.setColorAt(1, QColor(0, 140, 170));
  painter.fillRect(picture.rect(), shade);
  painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
  for (int x = 7; x < 98; x += 14) painter.drawLine(x, 0, x, 212);
  for (int y = 8; y < 212; y += 14) painter.drawLine(0, y, 98, y);
  painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(beatPath(QRectF(4, 70, 90, 70)));
  return picture;
}

QPixmap programIcon() {
  QPixmap icon(32, 32);
  // A new pixmap's contents are undefined; without this fill the corners outside the rounded
  // square could show garbage.
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 30, 45));
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(beatPath(QRectF(3, 6, 26, 22)));
  return icon;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TAboutBox>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  ui->Image3->setPixmap(sidePicture());
  ui->ProgramIcon->setPixmap(programIcon());
  // The casts give the list one element type, as the labels and the panel may differ in class.
  for (QWidget* watched : {static_cast<QWidget*>(ui->TechSupport), static_cast<QWidget*>(ui->WebSite),
                           static_cast<QWidget*>(ui->Panel1)})
    watched->installEventFilter(this);
  connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
  setTexts();
}

// Defined here, where the generated form's class is complete, as the unique_ptr needs to delete
// it.
TAboutBox::~TAboutBox() = default;

void TAboutBox::retranslateUi() {
  ui->retranslateUi(this);
  // Comes after the form's own retranslation, which could otherwise overwrite these labels with
  // its design-time texts.
  setTexts();
}

QString TAboutBox::getFileVersion() {
  return QStringLiteral(ONDRELIX_FILE_VERSION);
}

void TAboutBox::setTexts() {
  ui->ApplicationName->setText(QStringLiteral("Ondrelix ECG"));
  ui->ProductVersion->setText(
      qs(i18n::substitute(i18n::_("versión %s (%s)"), {productVersion, getFileVersion().toStdString()})));
  ui->TechSupport->setText(QString::fromLatin1(supportAddress));
  ui->WebSite->setText(QString::fromLatin1(webAddress));
}

void TAboutBox::setLinkColor(QLabel* link, bool hovered) {
  // Starting from the panel's palette each time means that un-hovering needs no saved colour.
  QPalette palette = ui->Panel1->palette();
  if (hovered) palette.setColor(QPalette::WindowText, colorFromCode(linkHoverColor));
  link->setPalette(palette);
}

// A move over a link colours it; a move over the panel outside the links clears both. A
// link left for the side picture or outside the window stays coloured.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    if (watched == ui->TechSupport || watched == ui->WebSite) {
      setLinkColor(static_cast<QLabel*>(watched), true);
      return true;  // not on to the panel, which would clear it
    }
    if (watched == ui->Panel1) {
      setLinkColor(ui->TechSupport, false);
      setLinkColor(ui->WebSite, false);
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == ui->TechSupport) TechSupportClick();
    if (watched == ui->WebSite) WebSiteClick();
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutBox::TechSupportClick() {
  // Lives until the function returns, so the busy cursor covers the whole opening call.
  const BusyCursor busy;
  QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(supportAddress)));
}

void TAboutBox::WebSiteClick() {
  const BusyCursor busy;
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(webAddress)));
}
