#include "ProgramForms.h"

#include "TFormEventEditor.h"
#include "TFormInstitutionDataConfig.h"
#include "TFormOpenStudy.h"
#include "TFormPatientData.h"
#include "TFormPatientList.h"
#include "TFormStudyData.h"
#include "TFormStudyOrganizer.h"
#include "TFormSummaryEdit.h"
#include "TMainForm.h"

namespace {

template <typename Form>
void create(Form*& global) {
  global = new Form(nullptr);
}

template <typename Form>
void destroy(Form*& global) {
  delete global;
  global = nullptr;
}

}  // namespace

void createProgramForms() {
  create(MainForm);
  create(FormStudyData);
  create(FormPatientData);
  create(FormPatientList);
  create(FormOpenStudy);
  create(FormEventEditor);
  create(FormInstitutionDataConfig);
  create(FormSummaryEdit);
  create(FormStudyOrganizer);
}

void destroyProgramForms() {
  destroy(FormStudyOrganizer);
  destroy(FormSummaryEdit);
  destroy(FormInstitutionDataConfig);
  destroy(FormEventEditor);
  destroy(FormOpenStudy);
  destroy(FormPatientList);
  destroy(FormPatientData);
  destroy(FormStudyData);
  destroy(MainForm);
}
