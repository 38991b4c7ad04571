#pragma once
// Every patient record of the database, with new, modify and delete, and the pick of one
// patient (read the selected members after mrOk).
#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TFormPatientList;
}

class TFormPatientList : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPatientList(QWidget* owner = nullptr);
  ~TFormPatientList() override;

  int selectedPatientId = 0;
  std::string selectedSurname;
  std::string selectedName;
  std::string selectedHospitalID;

  // Sorts the rows by a column, always ascending: "N°" by number, the texts without regard
  // to case (both sides lower-cased by the workstation's locale, then collated).
  void listPatientsColumnClick(int column);
  // Rebuilds the rows from the database in its list order.
  void fillList();

  void retranslateUi();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void updateActions();
  void ActionOKExecute();
  void ActionNewExecute();
  void ActionEditExecute();
  void ActionDeleteExecute();
  int selectedRowId() const;

  std::unique_ptr<Ui::TFormPatientList> ui;
  int sortColumn = 0;
};

extern TFormPatientList* FormPatientList;
