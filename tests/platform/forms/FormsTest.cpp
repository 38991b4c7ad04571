/*
 * Checks the key filters for decimal and date edits and the helpers that follow the workstation's
 * number and date formats. Keys, pastes and menu actions are sent to real widgets, so the tests
 * that build one call application() first. The default QLocale is shared by the whole process and
 * decides the separator, so a test that changes it sets the C locale again at its end.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "DateKeyFilter.h"
#include "DecimalKeyFilter.h"
#include "WorkstationLocale.h"

namespace {

// QApplication keeps referring to argc and argv, so they are static like the object itself. The
// first call builds it and later calls return the same one, since a process may hold just one.
QApplication& application() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);  // never destroyed: outlives every widget
  return *app;
}

// A point and a comma both stand for the separator: '.' typed after "12" passes as ',' when that
// is the separator. Once the text holds a separator, a second one is discarded, while a backspace
// passes.
TEST(DecimalKeyFilter, FollowsTheWorkstationSeparator) {
  struct Case {
    const char* text;
    char key;
    char separator;
    char passed;  // 0: discarded
  } cases[] = {
      {"12", '.', ',', ','}, {"12", ',', '.', '.'},  {"1,2", '.', ',', 0},
      {"1.2", ',', '.', 0},  {"", '7', ',', '7'},    {"3", 'a', '.', 0},
      {"3", ' ', '.', 0},    {"3", '\b', '.', '\b'}, {"3", '-', '.', 0},
  };
  for (const Case& c : cases) {
    const QChar passed = decimalKeyFilter(c.text, QChar(c.key), QChar(c.separator));
    EXPECT_EQ(passed.isNull() ? 0 : passed.toLatin1(), c.passed) << c.text << " + " << c.key;
  }
}

TEST(DecimalKeyFilter, TypedIntoAnEdit) {
  application();
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  QLineEdit edit;
  DecimalKeyFilter::install(&edit);
  // The letters are dropped, the first point becomes a comma and the second is dropped, which
  // leaves 72,51.
  QTest::keyClicks(&edit, "7a2.5.x1");
  EXPECT_EQ(edit.text(), "72,51");
  // The filter stays installed while the locale changes, so the separator must be looked up at
  // each key and not once at installation.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  edit.clear();
  QTest::keyClicks(&edit, "1,5");
  EXPECT_EQ(edit.text(), "1.5");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "1.");
  // Delete as X11 sends it, with the text "\x7f".
  edit.setCursorPosition(0);
  // The event carries a character that is no digit, yet it must still delete: with the cursor at
  // the start it removes the "1" and leaves the point.
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
  QCoreApplication::sendEvent(&edit, &del);
  EXPECT_EQ(edit.text(), ".");
  QLocale::setDefault(QLocale::c());
}

// Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+Z work as in any edit; a paste keeps what typing its
// characters one by one would.
TEST(DecimalKeyFilter, EditingKeysPassAndAPasteIsFiltered) {
  application();
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  QLineEdit edit;
  DecimalKeyFilter::install(&edit);
  QTest::keyClicks(&edit, "175");
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  // The new text replaces "175" only if Ctrl+A reached the edit and selected it; otherwise the
  // typed characters would be added after it.
  QTest::keyClicks(&edit, "1,75");
  EXPECT_EQ(edit.text(), "1,75");
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1,75");
  QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "");
  QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "1,75");

  const struct {
    const char* text;
    int selectFrom, selectLength;
    const char* pasted;
    const char* result;
  } pastes[] = {
      {"1,", 2, 0, "7a5.-3", "1,753"},  // a second separator is dropped, as typed
      {"80", 0, 2, "72.5 kg", "72,5"},  // replaces the selection
      {"1,75", 0, 1, "2,", "2,75"},     // the separator still in the text after the selection
      {"70", 2, 0, "\b\x16", "70"},     // control characters pass nothing
  };
  // The filter must judge a paste against the text that remains once the selection is gone. In the
  // third case "1" is replaced, the comma of ",75" still counts, and so the pasted comma is
  // dropped.
  for (const auto& p : pastes) {
    edit.setText(p.text);
    edit.setSelection(p.selectFrom, p.selectLength);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(p.pasted));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), p.result) << p.pasted;
  }
  // The context menu's Paste is filtered too.
  edit.setText("80");
  edit.selectAll();
  QGuiApplication::clipboard()->setText("72.5 kg");
  // Queued before the menu is asked for, because the text is checked straight after sendEvent, so
  // the paste must have happened by then.
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // This leaves only the lambda; the test itself goes on to its own check.
    ASSERT_NE(menu, nullptr);
    // The label is compared by its start, as Qt may add the shortcut after it, and through tr, so
    // that it matches in any language.
    for (QAction* action : menu->actions())
      if (action->text().startsWith(QLineEdit::tr("&Paste"))) action->trigger();
    // Triggering an action from code does not close the menu, so it is closed here.
    menu->close();
  });
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(&edit, &menuEvent);
  EXPECT_EQ(edit.text(), "72,5");
  QLocale::setDefault(QLocale::c());
}

// Dates are typed whole, tabbed into or clicked at the day, with the year in four digits.
TEST(DateKeyFilter, TypedDatesReadAsTyped) {
  application();
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  const struct {
    const char* typed;
    QDate date;
  } cases[] = {{"15/03/1962", {1962, 3, 15}},
               {"1/3/1962", {1962, 3, 1}},
               {"01/12/1950", {1950, 12, 1}},
               {"5/11/1949", {1949, 11, 5}}};
  // A click and the Tab key leave the cursor and the selection in different states, so each date
  // is typed after both.
  for (const bool click : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + (click ? " after a click" : " after Tab"));
      QDateEdit edit;
      DateKeyFilter::install(&edit);
      // Day and year differ from those of every case, so a section that the typing missed shows in
      // the result.
      edit.setDate(QDate(2026, 12, 13));
      EXPECT_EQ(edit.text(), "13/12/2026");
      edit.show();
      edit.activateWindow();
      // A widget gets the keyboard focus only in an active window.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
      if (click) {
        auto* line = edit.findChild<QLineEdit*>();
        // One digit's width and three pixels more aim the click into the two-digit day.
        QTest::mouseClick(line, Qt::LeftButton, {},
                          QPoint(line->fontMetrics().horizontalAdvance("1") + 3, 5));
        QCoreApplication::processEvents();
      } else {
        edit.setFocus(Qt::TabFocusReason);
      }
      QTest::keyClicks(&edit, c.typed);
      EXPECT_EQ(edit.date(), c.date);
    }
  }
  QLocale::setDefault(QLocale::c());
}

TEST(WorkstationLocale, ShortDatesKeepTheCentury) {
  for (const QLocale& locale : {QLocale(QLocale::Spanish, QLocale::Argentina),
                                QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
    QLocale::setDefault(locale);
    EXPECT_TRUE(workstationShortDateFormat().contains("yyyy")) << workstationShortDateFormat().toStdString();
    // Fails if a year that already has four digits is widened again.
    EXPECT_FALSE(workstationShortDateFormat().contains("yyyyy"));
  }
  QLocale::setDefault(QLocale::c());
}

TEST(WorkstationLocale, StoredDecimalsTakeTheWorkstationSeparator) {
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  EXPECT_EQ(toWorkstationDecimal("72.5"), "72,5");
  // Only the first separator is replaced.
  EXPECT_EQ(toWorkstationDecimal("1.2.3"), "1,2.3");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(toWorkstationDecimal("72,5"), "72.5");
  EXPECT_EQ(toWorkstationDecimal("72.5"), "72.5");
  QLocale::setDefault(QLocale::c());
}

}  // namespace
