#pragma once
// The check every dialog that takes typed data passes: Escape and the window's close button
// ask before dropping what was typed. Header-only: its users link the form helpers.
#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <string>

#include "ModalSteps.h"

inline constexpr const char* dropTypingQuestion = "Se perderán los datos ingresados. ¿Cerrar sin guardarlos?";

// The questions asked, one a line.
inline std::string questions(const QStringList& texts) {
  return texts.join('\n').toStdString();
}
inline std::string questions(int count) {
  return questions(QStringList(count, QString::fromUtf8(dropTypingQuestion)));
}

// The close button of the window's title bar, as the desktop sends it.
inline void clickCloseButton(QWidget& window) {
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  QApplication::instance()->notify(&window, &close);
}

struct TypingSteps {
  std::function<void()> show;      // shows the dialog as its caller does: nothing typed yet
  std::function<void()> type;      // types into it
  std::function<QString()> typed;  // what the typing left, to see it kept
};

// With something typed, Escape and the close button ask; "No" keeps the dialog open with the
// typing, "Yes" closes it rejected. Shown anew with nothing typed, Escape closes at once.
inline void expectEscapeAsksBeforeDroppingTyping(QDialog& dialog, const TypingSteps& steps) {
  steps.show();
  steps.type();
  const QString typing = steps.typed();
  {
    MessageAnswers no(QMessageBox::No);
    QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Escape);
    clickCloseButton(dialog);
    EXPECT_EQ(questions(no.texts), questions(2)) << "Escape, then the close button";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(steps.typed(), typing);
  }
  {
    MessageAnswers yes(QMessageBox::Yes);
    QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Escape);
    EXPECT_EQ(questions(yes.texts), questions(1));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  steps.show();
  MessageAnswers none(QMessageBox::Yes);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(none.texts.isEmpty()) << "nothing typed: no question";
  EXPECT_FALSE(dialog.isVisible());
}

// The dialog's widget of that object name; the test fails without it.
template <typename T = QLineEdit>
T* namedField(QDialog& dialog, const char* name) {
  T* found = dialog.findChild<T*>(name);
  if (!found) throw std::runtime_error(std::string("no field ") + name);
  return found;
}

// Typing at the start of a line edit of the dialog (where a time field takes digits).
inline TypingSteps typingInto(QDialog& dialog, const char* field) {
  return {[&dialog] { dialog.show(); },
          [&dialog, field] {
            QTest::keyClick(namedField(dialog, field), Qt::Key_Home);
            QTest::keyClicks(namedField(dialog, field), "12");
          },
          [&dialog, field] { return namedField(dialog, field)->text(); }};
}

// Typing into a cell of a grid of the dialog (made current, its editor opens), then Enter.
inline TypingSteps typingIntoCell(QDialog& dialog, const char* grid, int row, int column) {
  return {[&dialog] { dialog.show(); },
          [&dialog, grid, row, column] {
            auto* table = namedField<QTableWidget>(dialog, grid);
            table->setFocus();
            table->setCurrentCell(row, column);
            QLineEdit* editor = nullptr;
            for (QLineEdit* open : table->viewport()->findChildren<QLineEdit*>())
              if (open->isVisible()) editor = open;
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, "-1,5");
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();  // the table takes the text on its next turn
          },
          [&dialog, grid, row, column] {
            return namedField<QTableWidget>(dialog, grid)->item(row, column)->text();
          }};
}
