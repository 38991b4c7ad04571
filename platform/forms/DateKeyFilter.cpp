#include "DateKeyFilter.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

#include "WorkstationLocale.h"

void DateKeyFilter::install(QDateTimeEdit* edit) {
  edit->setDisplayFormat(workstationShortDateFormat());
  auto* filter = new DateKeyFilter(edit);
  edit->installEventFilter(filter);
  edit->findChild<QLineEdit*>()->installEventFilter(filter);
}

QDateTimeEdit* DateKeyFilter::edit() const {
  return static_cast<QDateTimeEdit*>(parent());
}

bool DateKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  QDateTimeEdit* date = edit();
  if (event->type() == QEvent::MouseButtonRelease && watched != date) {
    // The press placed the cursor: its section is what the keys that follow replace.
    date->setSelectedSection(date->currentSection());
    return false;
  }
  if (event->type() != QEvent::KeyPress || watched != date) return false;
  const QString typed = static_cast<QKeyEvent*>(event)->text();
  if (typed.size() != 1 || !typed.front().isPrint() || typed.front().isDigit()) return false;
  // A section entered by itself is wholly selected: nothing typed in it yet.
  const QString selected = date->findChild<QLineEdit*>()->selectedText();
  return date->currentSectionIndex() > 0 && !selected.isEmpty() &&
         selected == date->sectionText(date->currentSection());
}
