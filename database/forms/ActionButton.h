#pragma once
// A push button that shows an action: its caption and enabled state follow the action,
// and a click triggers it.
#include <QAbstractButton>
#include <QAction>

inline void bindToAction(QAbstractButton* button, QAction* action) {
  const auto follow = [button, action] {
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
  };
  follow();
  QObject::connect(action, &QAction::changed, button, follow);
  QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}
