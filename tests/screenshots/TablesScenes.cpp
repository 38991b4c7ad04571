// The reference-table editor, the institution headings editor (with a drawn logo and
// signature), the stage summary editor over a stage of the stored MIT-BIH 119 study and
// the event editor, in Spanish and in English.
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

#include "Scene.h"
#include "SceneDatabase.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TFormAuxConfig.h"
#include "TFormEventEditor.h"
#include "TFormInstitutionDataConfig.h"
#include "TFormSummaryEdit.h"
#include "TVclErgoDatabase.h"
#include "Translation.h"

namespace {

QImage auxConfigScene(const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  // The dialog receives a pointer to this list, so the list is declared first and outlives it.
  std::vector<std::string> plans = {
      "OSDE 310", "Swiss Medical SMG20", "Galeno Oro",        "Medifé Bronce", "IOMA",
      "PAMI",     "Particular",          "Sancor Salud 3000", "Omint Clásico", "Accord Salud Plata"};
  // The title is translated here, at the call, so the scene's language must already be active.
  TFormAuxConfig dialog(nullptr, QString::fromStdString(i18n::_("Convenios...")), &plans);
  dialog.retranslateUi();
  dialog.show();
  // Counting from 0, row 3 is "Medifé Bronce" if the list keeps the order given above.
  dialog.findChild<QListWidget*>("lbAuxTable")->setCurrentRow(3);
  return grab(dialog);
}

// Paints in layers, each over the last: a blue disc, a white cross and a red trace. The cross is
// two bars of 40 by 120 pixels that share the image's centre at (100, 100).
void drawLogo(const QString& file) {
  QImage logo(200, 200, QImage::Format_ARGB32);
  logo.fill(Qt::white);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 94, 162));
  painter.drawEllipse(QRectF(10, 10, 180, 180));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(80, 40, 40, 120));
  painter.drawRect(QRectF(40, 80, 120, 40));
  painter.setPen(QPen(QColor(200, 30, 45), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(
      QPolygonF({{30, 100}, {70, 100}, {85, 70}, {100, 140}, {115, 90}, {125, 100}, {170, 100}}));
  // Painting is ended before the image is saved, so the file holds the finished drawing.
  painter.end();
  logo.save(file, "PNG");
}

void drawSignature(const QString& file) {
  // A format without alpha suits the JPEG file written below, which cannot store transparency.
  QImage sign(250, 80, QImage::Format_RGB32);
  sign.fill(Qt::white);
  QPainter painter(&sign);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(20, 30, 110), 3, Qt::SolidLine, Qt::RoundCap));
  QPainterPath path({15, 55});
  // Each curve starts where the previous one ended, at (80, 40), (130, 45) and (185, 40), so the
  // signature is one unbroken stroke.
  path.cubicTo(40, 5, 60, 75, 80, 40);
  path.cubicTo(95, 15, 110, 70, 130, 45);
  path.cubicTo(150, 20, 165, 65, 185, 40);
  path.cubicTo(200, 25, 215, 55, 235, 30);
  painter.drawPath(path);
  painter.drawLine(QPointF(30, 68), QPointF(220, 64));
  painter.end();
  sign.save(file, "JPEG", 92);
}

QImage headingsScene(const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  const std::string logo = scene.path("logo-clinica.png").string();
  const std::string sign = scene.path("firma-nunez.jpg").string();
  // Both files are written before the dialog is built, so they exist when it follows the paths in
  // the first heading. They lie in the scene's temporary folder.
  drawLogo(QString::fromStdString(logo));
  drawSignature(QString::fromStdString(sign));
  // The values are matched to fields by position, so their order matters. Only the first heading
  // has a logo and a signature; the other two show the editor's data without images.
  scene.database.headings = {
      {"Clínica del Sol", "Servicio de Cardiología - Dr. Andrés Núñez", logo, sign, "1",
       "Av. Belgrano 1450, Córdoba", "Tel. (0351) 422-1100 - cardiologia@clinicadelsol.com.ar", "true"},
      {"Hospital Italiano de Rosario", "Unidad de Ergometría", "", "", "0", "Calle Virasoro 1249",
       "Tel. (0341) 481-2200", "false"},
      {"Consultorio Dra. Peña", "Cardiología clínica", "", "", "0", "San Martín 820, Mendoza", "", "false"}};
  TFormInstitutionDataConfig dialog;
  dialog.retranslateUi();
  dialog.show();
  return grab(dialog);
}

// The third exercise stage of the stored study's protocol with its leads, as a stage summary
// would be corrected after the test.
QImage summaryScene(const SceneContext& context, const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  useStartupLabels();
  // Two databases are in use: the stored one supplies the study, while the temporary one is what
  // the dialog finds in `ergoDatabase`.
  SceneDatabase scene;
  TVclErgoDatabase stored(context.mitdb119, context.mitdb119 / "DB.ini");
  TErgoStudy* study = stored.openStudy(1);
  // Without a study the scene yields a null image instead of throwing as OpenedStudy does.
  if (!study) return {};
  ergoDatabase = &scene.database;
  TFormSummaryEdit dialog;
  dialog.retranslateUi();
  // Takes index 3, or the last stage of a shorter protocol: with 3 stages, min(3, 2) gives index
  // 2. The protocol must have at least one stage.
  const TErgoProtocolStage* stage =
      study->protocol->getStage(std::min(3, study->protocol->getStageCount() - 1));
  dialog.protocolType = 0;
  dialog.duration = stage->getDuration();
  dialog.speed = stage->getParameter("speed", "km/h");
  dialog.incline = stage->getParameter("incline", "%");
  dialog.mets = 10.2;
  dialog.heartRate = 152;
  dialog.systolicPressure = 165;
  dialog.diastolicPressure = 85;
  // Heart rate times systolic pressure: 152 * 165 = 25080. Keep it in step with the two values
  // above.
  dialog.doubleProduct = 25080;
  dialog.comment = "Disnea leve al final de la etapa";
  // The dialog is given the study's own signal, so the study has to stay open until the picture is
  // taken.
  dialog.signal = study->signal;
  // Both arrays need 13 values, one for each lead that the loop copies.
  const double levels[] = {-0.4, -1.2, -0.9, 0.5, 0.3, -0.8, 0.1, 0.2, -0.3, -0.7, -1.1, -1.4, -0.6};
  const double slopes[] = {1.1, 2.3, 1.8, -0.9, 0.4, 2.0, 0.6, 0.9, 1.2, 1.6, 2.1, 2.4, 1.5};
  for (int lead = 0; lead < 13; ++lead) {
    dialog.stLevel[lead] = levels[lead];
    dialog.stSlope[lead] = slopes[lead];
  }
  dialog.show();
  QImage image = grab(dialog);
  // The dialog object lives until the function returns, so it is hidden before the study behind
  // its signal is closed.
  dialog.hide();
  stored.closeStudy(study);
  return image;
}

QImage eventScene(const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  TFormEventEditor dialog;
  dialog.retranslateUi();
  dialog.description = "Extrasístoles ventriculares bigeminadas";
  // Times are fractions of a day: 6 min 5.3 s is 365.3 s, or about 0.00423 days. The event ends 10
  // s later.
  dialog.startTime = (6 * 60 + 5.3) / 86400.0;
  dialog.endTime = (6 * 60 + 15.3) / 86400.0;
  dialog.showInReport = true;
  dialog.action = 2;
  dialog.show();
  return grab(dialog);
}

// The summary scenes pass the context on because they open a stored study; the other renderers
// need only the language.
const SceneRegistration auxEs("reference-table-es", [](const SceneContext&) { return auxConfigScene("es"); });
const SceneRegistration auxEn("reference-table-en", [](const SceneContext&) { return auxConfigScene("en"); });
const SceneRegistration headingsEs("headings-es", [](const SceneContext&) { return headingsScene("es"); });
const SceneRegistration headingsEn("headings-en", [](const SceneContext&) { return headingsScene("en"); });
const SceneRegistration summaryEs("stage-summary-es",
                                  [](const SceneContext& context) { return summaryScene(context, "es"); });
const SceneRegistration summaryEn("stage-summary-en",
                                  [](const SceneContext& context) { return summaryScene(context, "en"); });
const SceneRegistration eventEs("event-editor-es", [](const SceneContext&) { return eventScene("es"); });
const SceneRegistration eventEn("event-editor-en", [](const SceneContext&) { return eventScene("en"); });

}  // namespace
