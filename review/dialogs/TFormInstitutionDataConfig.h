#pragma once
// Editor of the report headings (the database's headings, "HEADINGS"): institution name,
// department, two lines of data, logo and signature pictures. Every change is stored at
// once; "Predeterminado" also writes the selected heading into the institution settings.
#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class TypedDataGuard;

namespace Ui {
class TFormInstitutionDataConfig;
}

class TFormInstitutionDataConfig : public QDialog {
  Q_OBJECT
 public:
  explicit TFormInstitutionDataConfig(QWidget* owner = nullptr);
  ~TFormInstitutionDataConfig() override;

  void retranslateUi();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void lvHeadingsSelectItem();
  void btAddClick();
  void btEditClick();
  void btDelClick();
  void btDefaultClick();
  void btOKClick();
  void btCancelClick();
  void Button1Click();
  void Button2Click();

  void sizeColumns();
  void setEditing(bool on);
  void fillFromRow(const QTreeWidgetItem* row);
  void setRowFromPanel(QTreeWidgetItem* row);
  void storeList();
  void writeDefaultSettings(const QTreeWidgetItem* row);
  void choosePicture(QLineEdit* edit, QLabel* preview);
  static void loadPreview(QLabel* preview, const QString& fileName);
  QString dataLine(int line) const;

  std::unique_ptr<Ui::TFormInstitutionDataConfig> ui;
  bool addingHeading = false;
  bool editing = false;
  TypedDataGuard* typing;
};

extern TFormInstitutionDataConfig* FormInstitutionDataConfig;
