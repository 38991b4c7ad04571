// The conclusion view of a stored study with a formatted conclusion being edited and a list
// of predefined texts, in Spanish and in English (each with texts in its own language).
#include <QCoreApplication>
#include <QListWidget>
#include <QTextEdit>

#include "AcquisitionRecord.h"
#include "IniSettings.h"
#include "Scene.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TFrameConclusionView.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "Translation.h"

namespace {

// Builds an image of the conclusion view with sample texts in one language. The texts go in by two
// routes: the predefined ones are written to a settings file under a temporary root, the formatted
// conclusion into a property of a newly created study. The view is then constructed on that study,
// given a caret and a selected list row, and grabbed. The settings root and ergoDatabase are
// shared by the whole program, so they are set before the view exists and reset after it is gone.
struct ConclusionTexts {
  const char* language;
  const char* rtf;
  std::vector<std::string> predefined;
  const char* caretAfter;  // the caret sits after this text
};

// In the RTF, \cf1 is the red and \cf2 the blue, because the empty first entry of the colour table
// is colour 0, the default. Accents are code page 1252 escapes here (\'e9 is é), whereas the other
// strings are UTF-8.
const ConclusionTexts spanish = {
    "es",
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Liberation Sans;}}"
    "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}"
    "\\f0\\fs20 Prueba ergom\\'e9trica \\b m\\'e1xima\\b0 , protocolo de Bruce, suspendida por "
    "\\i fatiga muscular\\i0  a los 10:30 min (estadio IV).\\par "
    "Frecuencia card\\'edaca m\\'e1xima:\\tab 162 lpm (96 % de la te\\'f3rica).\\par "
    "Respuesta tensional:\\tab normal, 120/80 a 175/88 mmHg.\\par "
    "\\ul Segmento ST\\ulnone :\\tab\\cf1 depresi\\'f3n horizontal de 1,5 mm en V5-V6\\cf0  en el "
    "pico del esfuerzo, que revierte en la recuperaci\\'f3n.\\par "
    "Extras\\'edstoles ventriculares aisladas, sin arritmias complejas.\\par \\par "
    "\\b\\cf2 Conclusi\\'f3n:\\b0\\cf0  prueba \\b cl\\'ednica negativa y el\\'e9ctricamente positiva\\b0  "
    "para isquemia mioc\\'e1rdica.\\par}",
    {"Prueba clínica y eléctricamente negativa.", "Capacidad funcional conservada.",
     "Respuesta cronotrópica y tensional adecuadas.", "Se sugiere estudio de perfusión miocárdica."},
    "Conclusión: prueba clí"};

const ConclusionTexts english = {
    "en",
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Liberation Sans;}}"
    "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}"
    "\\f0\\fs20 \\b Maximal\\b0  exercise test, Bruce protocol, stopped for \\i leg fatigue\\i0  at "
    "10:30 min (stage IV).\\par "
    "Peak heart rate:\\tab 162 bpm (96 % of predicted).\\par "
    "Blood pressure response:\\tab normal, 120/80 to 175/88 mmHg.\\par "
    "\\ul ST segment\\ulnone :\\tab\\cf1 1.5 mm horizontal depression in V5-V6\\cf0  at peak exercise, "
    "resolving in recovery.\\par "
    "Isolated ventricular premature beats, no complex arrhythmias.\\par \\par "
    "\\b\\cf2 Conclusion:\\b0\\cf0  \\b clinically negative, electrically positive\\b0  test for "
    "myocardial ischaemia.\\par}",
    {"Clinically and electrically negative test.", "Preserved functional capacity.",
     "Adequate chronotropic and blood pressure responses.", "Myocardial perfusion imaging is advised."},
    "Conclusion: clin"};

QImage conclusionScene(const ConclusionTexts& texts) {
  useProgramCatalogues();
  const i18n::LanguageSwitch languageSwitch(texts.language, "default");
  TempDir folder;
  IniSettings::setRoot(folder / "settings");
  IniSettings settings(IniSettings::fileForKey(TFrameConclusionView::registryKey));
  settings.write(TFrameConclusionView::settingsSection, "PredefinedTextCount",
                 std::to_string(texts.predefined.size()));
  // Keys count from zero: four texts give a count of 4 and the keys PredefinedText0 to
  // PredefinedText3.
  for (size_t i = 0; i < texts.predefined.size(); ++i)
    settings.write(TFrameConclusionView::settingsSection, "PredefinedText" + std::to_string(i),
                   texts.predefined[i]);

  // Has to precede the database, whose class file is read with these labels.
  useStartupLabels();
  TVclErgoDatabase database(folder / "data", folder / "DB.ini");
  ergoDatabase = &database;
  PatientRecord patient;
  patient.surname = "Ibáñez";
  patient.name = "Sara";
  database.addPatient(patient);
  StudyRecord record = acquisitionRecord();
  record.studyDateTime = "20250301101500";
  record.protocolType = "TREADMILL";
  TErgoStudy* study = database.createStudy(record);
  // Stored before the view is constructed on the study.
  study->properties["conclusion"] = texts.rtf;

  QImage image;
  {
    // The inner block destroys the view before its study is closed and ergoDatabase is cleared.
    TFrameConclusionView view(nullptr, study);
    view.resize(640, 440);
    view.show();
    auto* edit = view.findChild<QTextEdit*>("richEditText");
    // The search runs over the plain text, without RTF codes, so caretAfter must match it exactly,
    // spaces included. The match ends inside the bold words, after "clí" or "clin".
    QTextCursor caret = edit->document()->find(QString::fromUtf8(texts.caretAfter));
    // The found cursor selects the match; clearing keeps its position at the end, so no highlight
    // shows.
    caret.clearSelection();
    edit->setTextCursor(caret);
    edit->setFocus();
    // Moving the caret does not mark a document as modified, so the flag is set by hand.
    edit->document()->setModified(true);
    view.findChild<QListWidget*>("listPredefinedText")->setCurrentRow(1);
    QCoreApplication::processEvents();
    image = view.grab().toImage();
  }
  database.closeStudy(study);
  ergoDatabase = nullptr;
  IniSettings::setRoot({});
  return image;
}

const SceneRegistration conclusionEs("conclusion-view-es",
                                     [](const SceneContext&) { return conclusionScene(spanish); });
const SceneRegistration conclusionEn("conclusion-view-en",
                                     [](const SceneContext&) { return conclusionScene(english); });

}  // namespace
