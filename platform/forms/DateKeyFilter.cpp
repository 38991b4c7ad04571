#include "DateKeyFilter.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

#include "WorkstationLocale.h"

void DateKeyFilter::install(QDateTimeEdit* edit) {
  edit->setDisplayFormat(workstationShortDateFormat());
  edit->installEventFilter(new DateKeyFilter(edit));
}

bool DateKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* edit = qobject_cast<QDateTimeEdit*>(watched);
  const QString typed = static_cast<QKeyEvent*>(event)->text();
  if (!edit || typed.size() != 1 || !typed.front().isPrint() || typed.front().isDigit()) return false;
  // A section entered by itself is wholly selected: nothing typed in it yet.
  const QString selected = edit->findChild<QLineEdit*>()->selectedText();
  return edit->currentSectionIndex() > 0 && !selected.isEmpty() &&
         selected == edit->sectionText(edit->currentSection());
}
