#pragma once
// Date edits in the workstation's short format with the year in four digits, typed whole:
// a click selects the section under the pointer, so what is typed replaces it, and a
// separator typed right after a section that filled itself and moved on does not skip the
// next section too ("15/03/1962" reads as typed).
#include <QObject>

class QDateTimeEdit;

class DateKeyFilter : public QObject {
 public:
  using QObject::QObject;
  // Sets the edit's display format and installs a filter owned by the edit.
  static void install(QDateTimeEdit* edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDateTimeEdit* edit() const;
};
