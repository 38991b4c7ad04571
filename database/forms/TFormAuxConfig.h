#pragma once
// Editor of one reference table (plans, doctors, treatments, ...): adds, changes, deletes
// and reorders its entries on a copy. "Aceptar" takes an entry still being typed as the tick
// does, writes the copy into the caller's list and ends with mrOk; "Cancelar" and Esc end
// with mrCancel and leave the list as it was (Esc and the close button ask first when an
// entry was typed or the list changed).
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TFormAuxConfig;
}

class TFormAuxConfig : public QDialog {
  Q_OBJECT
 public:
  // The list is the caller's and must outlive the dialog.
  TFormAuxConfig(QWidget* owner, const QString& title, std::vector<std::string>* list);
  ~TFormAuxConfig() override;

  // The entry selected in the list box, if any (read by the caller after mrOk).
  std::optional<std::string> selectedEntry() const;

  // The entry last typed and accepted in this showing (with the tick, "Aceptar" or Enter),
  // while the list holds it: what the caller's field takes.
  std::optional<std::string> acceptedEntry() const;

  // The entries as the list box holds them.
  std::vector<std::string> entries() const;

  void retranslateUi();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void acEditUpdate();
  void lbAuxTableClick();
  void acEditExecute(const QString& actionName);
  void sbCheckClick();
  void sbCancelClick();
  void btDeleteClick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void btOKClick();
  void moveSelected(int offset);

  std::unique_ptr<Ui::TFormAuxConfig> ui;
  std::vector<std::string>* list_;
  QString editMode_;
  std::optional<std::string> accepted_;
};
