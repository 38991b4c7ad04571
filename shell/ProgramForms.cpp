/*
 * Builds the long-lived windows one after another into global pointers and takes them down in
 * exactly the reverse order. The main window comes first because its constructor chooses the
 * language and opens the database; it goes last because its destructor deletes that database.
 */
#include "ProgramForms.h"

#include "TAboutBox.h"
#include "TFormControllerConfig.h"
#include "TFormEventEditor.h"
#include "TFormFilterConfig.h"
#include "TFormImport.h"
#include "TFormInstitutionDataConfig.h"
#include "TFormLanguageConfig.h"
#include "TFormOpenStudy.h"
#include "TFormPatientData.h"
#include "TFormPatientList.h"
#include "TFormProtocolEdit.h"
#include "TFormProtocolStageEdit.h"
#include "TFormReportDataEditor.h"
#include "TFormReportOptions.h"
#include "TFormSTCalcConfig.h"
#include "TFormSourceConfig.h"
#include "TFormStudyData.h"
#include "TFormStudyOrganizer.h"
#include "TFormSummaryEdit.h"
#include "TFormWorkingUnitsConfig.h"
#include "TMainForm.h"

namespace {

template <typename Form>
void create(Form*& global) {
  // The global is assigned only once the constructor has returned, so a form must not reach itself
  // through its global while it is being built.
  global = new Form(nullptr);
}

template <typename Form>
void destroy(Form*& global) {
  delete global;
  // Deleting a null pointer does nothing, so clearing the global makes a second destroy harmless.
  global = nullptr;
}

}  // namespace

void createProgramForms() {
  create(MainForm);
  create(FormStudyData);
  create(FormPatientData);
  create(FormPatientList);
  create(FormOpenStudy);
  create(FormProtocolEdit);
  create(FormProtocolStageEdit);
  create(FormEventEditor);
  create(FormInstitutionDataConfig);
  create(AboutBox);
  create(FormSourceConfig);
  create(FormReportOptions);
  create(FormFilterConfig);
  create(FormSTCalcConfig);
  create(FormReportDataEditor);
  create(FormControllerConfig);
  create(FormSummaryEdit);
  create(FormWorkingUnitsConfig);
  create(FormLanguageConfig);
  create(FormStudyOrganizer);
  create(FormImport);
}

void destroyProgramForms() {
  // A dialog added to createProgramForms needs its destroy here, at the mirrored place.
  destroy(FormImport);
  destroy(FormStudyOrganizer);
  destroy(FormLanguageConfig);
  destroy(FormWorkingUnitsConfig);
  destroy(FormSummaryEdit);
  destroy(FormControllerConfig);
  destroy(FormReportDataEditor);
  destroy(FormSTCalcConfig);
  destroy(FormFilterConfig);
  destroy(FormReportOptions);
  destroy(FormSourceConfig);
  destroy(AboutBox);
  destroy(FormInstitutionDataConfig);
  destroy(FormEventEditor);
  destroy(FormProtocolStageEdit);
  destroy(FormProtocolEdit);
  destroy(FormOpenStudy);
  destroy(FormPatientList);
  destroy(FormPatientData);
  destroy(FormStudyData);
  destroy(MainForm);
}
