// The study-data dialog (data page and risk-factor page, edit mode over a stored patient),
// the patient list and the patient dialog, filled with realistic data, in Spanish and in
// English; the study data also in Italian and Portuguese, and with a height typed in centimetres.
#include <QDateEdit>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>

#include "Scene.h"
#include "SceneDatabase.h"
#include "SceneSupport.h"
#include "ShortDate.h"
#include "TFormPatientData.h"
#include "TFormPatientList.h"
#include "TFormStudyData.h"
#include "TVclErgoDatabase.h"

namespace {

// Stores a few patients and reference entries.
void addPatients(TVclErgoDatabase& database) {
  // The study scene below reuses entries of these tables for its institution and doctors, so a
  // change here should be carried over there.
  database.planTable = {"OSDE", "PAMI", "Swiss Medical"};
  database.doctorsTable = {"Dra. Lucía Peña", "Dr. Martín Ibarra"};
  database.refersTable = {"Dr. Hugo Sosa"};
  // The columns are surname, name, hospital ID and gender, read by position in the loop. The
  // gender is stored as the Spanish word in scenes of every language.
  const char* const patients[][4] = {{"Álvarez", "Ana María", "HC-10422", "Femenino"},
                                     {"Bravo", "Luis", "HC-10423", "Masculino"},
                                     {"Ibáñez", "Sara", "HC-10431", "Femenino"},
                                     {"Núñez", "Joaquín", "HC-10452", "Masculino"},
                                     {"Zapata", "Eva", "HC-10467", "Femenino"}};
  for (const auto& p : patients) {
    PatientRecord record;
    record.surname = p[0];
    record.name = p[1];
    record.hospitalID = p[2];
    record.gender = p[3];
    // The date goes through the shortdate helper because the record holds it as text. All five
    // patients share it and the contact details below; only the four table columns differ.
    record.birthDate = shortdate::dateText(QDate(1961, 4, 2)).toStdString();
    record.personID = "17.402.118";
    record.socialSecurity = "OSDE 210";
    record.phoneNumber = "0341 455-2210";
    record.address = "Bv. Oroño 1450";
    record.city = "Rosario";
    record.state = "Santa Fe";
    database.addPatient(record);
  }
}

// The height as typed: "162" (centimetres) shows the hint beside it.
QImage studyDataScene(const std::string& language, TFormStudyData::Page page, const char* height = "1.64") {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  addPatients(scene.database);
  TFormStudyData dialog;
  // Edit mode needs both halves filled: the study record with the patient's id, and the patient
  // itself, which findPatient writes into studyPatient.
  dialog.newStudyMode = false;
  dialog.studyRecord.patientId = 1;
  scene.database.findPatient(1, dialog.studyPatient);
  // Year, month, day, hour, minute and second without separators: 1 March 2025, 10:15:00.
  dialog.studyRecord.studyDateTime = "20250301101500";
  // Agrees with the stored birth date: someone born on 2 April 1961 is still 63 on 1 March 2025
  // and turns 64 a month later. Change the two dates and the age together.
  dialog.studyRecord.patientAge = "63";
  dialog.studyRecord.patientWeight = "71.5";
  // Kept as text, just as typed, so that "1.64" and "162" both reach the dialog unconverted.
  dialog.studyRecord.patientHeight = height;
  dialog.studyRecord.institutionName = "OSDE";
  dialog.studyRecord.doctorName = "Dra. Lucía Peña";
  dialog.studyRecord.referringDoctorName = "Dr. Hugo Sosa";
  dialog.studyRecord.indication = "Dolor precordial atípico";
  dialog.studyRecord.treatment = "Atenolol 50 mg/día";
  dialog.studyRecord.comments = "Control anual";
  // A copy, so the states and the comment set below do not alter the database's own list.
  std::vector<RiskFactorData> risks = scene.database.riskFactors;
  // With two or fewer risk factors the list is passed on unchanged, and the page shows no example
  // entries.
  if (risks.size() > 2) {
    risks[0].state = 0;
    risks[0].comment = "10 cigarrillos al día";
    risks[1].state = 1;
  }
  dialog.setRiskFactors(risks);
  // Record, risk factors and page are all set before show(), so the dialog opens already filled.
  dialog.setActivePage(page);
  dialog.show();
  return grab(dialog);
}

QImage patientListScene(const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  addPatients(scene.database);
  TFormPatientList dialog;
  dialog.retranslateUi();
  dialog.show();
  auto* list = dialog.findChild<QTreeWidget*>("listPatients");
  // Items count from 0, so this selects the third patient listed. The list is looked up after
  // show(), and addPatients stores five patients, enough for this row.
  list->setCurrentItem(list->topLevelItem(2));
  return grab(dialog);
}

QImage patientDataScene(const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  addPatients(scene.database);
  TFormPatientData dialog;
  dialog.retranslateUi();
  dialog.newPatientMode = false;
  scene.database.findPatient(1, dialog.patientRecord);
  // Has to follow findPatient, which fills the record with the stored "Femenino".
  dialog.patientRecord.gender = "F";  // this dialog's own gender items
  dialog.show();
  return grab(dialog);
}

// Each element's constructor registers one scene; the array itself is not read. The height-hint
// scenes differ from the plain data page only in passing "162" instead of the default height.
const SceneRegistration scenes[] = {
    {"study-data-es", [](const SceneContext&) { return studyDataScene("es", TFormStudyData::Page::Data); }},
    {"study-data-en", [](const SceneContext&) { return studyDataScene("en", TFormStudyData::Page::Data); }},
    {"study-data-risks-es",
     [](const SceneContext&) { return studyDataScene("es", TFormStudyData::Page::Risks); }},
    {"study-data-risks-en",
     [](const SceneContext&) { return studyDataScene("en", TFormStudyData::Page::Risks); }},
    {"study-data-it", [](const SceneContext&) { return studyDataScene("it", TFormStudyData::Page::Data); }},
    {"study-data-pt", [](const SceneContext&) { return studyDataScene("pt", TFormStudyData::Page::Data); }},
    {"study-data-risks-it",
     [](const SceneContext&) { return studyDataScene("it", TFormStudyData::Page::Risks); }},
    {"study-data-risks-pt",
     [](const SceneContext&) { return studyDataScene("pt", TFormStudyData::Page::Risks); }},
    {"study-data-height-hint-es",
     [](const SceneContext&) { return studyDataScene("es", TFormStudyData::Page::Data, "162"); }},
    {"study-data-height-hint-en",
     [](const SceneContext&) { return studyDataScene("en", TFormStudyData::Page::Data, "162"); }},
    {"study-data-height-hint-it",
     [](const SceneContext&) { return studyDataScene("it", TFormStudyData::Page::Data, "162"); }},
    {"study-data-height-hint-pt",
     [](const SceneContext&) { return studyDataScene("pt", TFormStudyData::Page::Data, "162"); }},
    {"patient-list-es", [](const SceneContext&) { return patientListScene("es"); }},
    {"patient-list-en", [](const SceneContext&) { return patientListScene("en"); }},
    {"patient-data-es", [](const SceneContext&) { return patientDataScene("es"); }},
    {"patient-data-en", [](const SceneContext&) { return patientDataScene("en"); }},
};

}  // namespace
