/*
 * Drives the entry list dialog as a user would, pressing widgets found by object name, and
 * compares the modal result, the dialog's own entries and the caller's list behind the pointer it
 * was given. The modal tests hand it a copy of the fixture's three entries, run their steps inside
 * the modal loop through runModal and check the outcome once it has closed. The dialog edits its
 * own entries, so only accepting may change the caller's list. The first entry is selected at
 * opening, and several edit steps rely on that.
 */
#include "TFormAuxConfig.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <optional>

#include "EscapeAsks.h"
#include "ModalSteps.h"

namespace {

using List = std::vector<std::string>;

// The helpers are public because the case tables call them through an AuxConfigTest reference from
// inside a derived test class, which protected access would not allow. The constructor creates the
// application before a test builds its first widget, as Qt requires.
class AuxConfigTest : public ::testing::Test {
 public:
  AuxConfigTest() { testApplication(); }

  template <typename T>
  T* child(TFormAuxConfig& form, const char* name) {
    // A wrong name is reported with the name itself. EXPECT_NE is used since the ASSERT macros
    // return without a value and so need a void function.
    T* widget = form.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void click(TFormAuxConfig& form, const char* name) {
    QTest::mouseClick(child<QAbstractButton>(form, name), Qt::LeftButton);
  }
  // Sets the row and then clicks the centre of its item, so the dialog gets both the selection
  // change and the mouse. A negative row has no item to click.
  void select(TFormAuxConfig& form, int row) {
    QListWidget* list = child<QListWidget>(form, "lbAuxTable");
    list->setCurrentRow(row);
    if (row >= 0)
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  void type(TFormAuxConfig& form, const QString& text) {
    QLineEdit* edit = child<QLineEdit>(form, "edAuxItem");
    // Selecting all first makes the keys replace the present text: after btEdit the line holds the
    // entry, and "Swiss" must replace "Swiss Medical", not be added to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  List list{"OSDE", "Swiss Medical", "Galeno"};
};

// An entry typed and not yet accepted: Escape asks. Browsing the entries types nothing.
TEST_F(AuxConfigTest, EscapeWithAnEntryTypedAsks) {
  TFormAuxConfig form(nullptr, "Convenio:", &list);
  form.show();
  select(form, 2);
  {
    // Would catch a question if one came up; its texts must stay empty because selecting a row
    // changes no entry.
    MessageAnswers none(QMessageBox::No);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(none.texts.isEmpty()) << "an entry selected, nothing typed";
    EXPECT_FALSE(form.isVisible());
  }

  // The Escape above hid the form, so the first step shows it again; the second leaves "Medicus"
  // unticked in the edit line and the third reads the line back.
  expectEscapeAsksBeforeDroppingTyping(form, {[&] { form.show(); },
                                              [&] {
                                                click(form, "btAdd");
                                                type(form, "Medicus");
                                              },
                                              [&] { return child<QLineEdit>(form, "edAuxItem")->text(); }});
  EXPECT_EQ(list, List({"OSDE", "Swiss Medical", "Galeno"}));
}

// Every way of editing: the caller's list takes the edits on "Aceptar" (result 1, selected
// entry or not) and keeps its entries on "Cancelar" and Esc; Esc asks first when the list
// was changed.
TEST_F(AuxConfigTest, OkStoresTheEditsAndCancelKeepsTheList) {
  struct Case {
    const char* name;
    std::function<void(AuxConfigTest&, TFormAuxConfig&)> edit;
    List edited;
  };
  const std::vector<Case> cases = {
      {"add",
       [](AuxConfigTest& t, TFormAuxConfig& f) {
         t.click(f, "btAdd");
         t.type(f, "Medicus");
         t.click(f, "sbCheck");
       },
       {"OSDE", "Swiss Medical", "Galeno", "Medicus"}},
      {"change the second",
       [](AuxConfigTest& t, TFormAuxConfig& f) {
         t.select(f, 1);
         t.click(f, "btEdit");
         t.type(f, "Swiss");
         t.click(f, "sbCheck");
       },
       {"OSDE", "Swiss", "Galeno"}},
      {"drop an edit",
       [](AuxConfigTest& t, TFormAuxConfig& f) {
         // Edits the first entry and drops the change, so the list equals the starting one and
         // Escape must close without asking.
         t.click(f, "btEdit");
         t.type(f, "nada");
         t.click(f, "sbCancel");
       },
       {"OSDE", "Swiss Medical", "Galeno"}},
      {"delete the first, none selected after",
       [](AuxConfigTest& t, TFormAuxConfig& f) { t.click(f, "btDelete"); },
       {"Swiss Medical", "Galeno"}},
      {"last up, then first up",
       [](AuxConfigTest& t, TFormAuxConfig& f) {
         // Galeno goes from row 2 to 1 to 0 with the selection following it; the third click finds
         // it at the top and changes nothing.
         t.select(f, 2);
         t.click(f, "SpeedButton1");
         t.click(f, "SpeedButton1");
         t.click(f, "SpeedButton1");
       },
       {"Galeno", "OSDE", "Swiss Medical"}},
      {"first down, then last down",
       [](AuxConfigTest& t, TFormAuxConfig& f) {
         t.click(f, "SpeedButton2");
         t.click(f, "SpeedButton2");
         t.click(f, "SpeedButton2");
       },
       {"Swiss Medical", "Galeno", "OSDE"}},
      {"change with nothing selected appends",
       [](AuxConfigTest& t, TFormAuxConfig& f) {
         // The delete leaves no selection, so btEdit has no entry to change and the tick adds IOMA
         // at the end.
         t.click(f, "btDelete");
         t.click(f, "btEdit");
         t.type(f, "IOMA");
         t.click(f, "sbCheck");
       },
       {"Swiss Medical", "Galeno", "IOMA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* end : {"btCancel", "Esc", "btOK"}) {
      SCOPED_TRACE(end);
      List caller = list;
      TFormAuxConfig form(nullptr, "Convenio:", &caller);
      QString asked;
      const ModalResult result = runModal(form, [&] {
        c.edit(*this, form);
        if (std::string(end) == "Esc") {
          // Set before the key press, since the question appears while that key is being handled.
          // It is set only when a question is due, so an unchanged list leaves asked empty.
          if (c.edited != list) answerNextMessage(QMessageBox::Yes, &asked);
          QTest::keyClick(&form, Qt::Key_Escape);
        } else {
          click(form, end);
        }
      });
      EXPECT_EQ(!asked.isEmpty(), std::string(end) == "Esc" && c.edited != list);
      // The dialog's own entries keep the edits even after Cancel or Esc; only the caller's list
      // tells the endings apart.
      EXPECT_EQ(form.entries(), c.edited);
      if (std::string(end) == "btOK") {
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(caller, c.edited);
      } else {
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(caller, list);
      }
    }
  }
}

// An entry typed and accepted with "Aceptar" or Enter, without the tick, is kept like one
// ticked: added (or changed) and selected, so that the caller can choose it; a blank edit
// line adds nothing.
TEST_F(AuxConfigTest, AnEntryTypedAndAcceptedIsKeptAndSelected) {
  struct Case {
    const char* name;
    const char* action;  // "btAdd" or "btEdit"
    QString typed;
    bool byEnter;
    List kept;
    std::optional<std::string> chosen;
  };
  const Case cases[] = {
      {"added, Aceptar",
       "btAdd",
       "Dra. López",
       false,
       {"OSDE", "Swiss Medical", "Galeno", "Dra. López"},
       "Dra. López"},
      {"added, Enter", "btAdd", "PAMI", true, {"OSDE", "Swiss Medical", "Galeno", "PAMI"}, "PAMI"},
      {"changed, Aceptar",
       "btEdit",
       "OSDE Binario",
       false,
       {"OSDE Binario", "Swiss Medical", "Galeno"},
       "OSDE Binario"},
      {"blank", "btAdd", "  ", false, {"OSDE", "Swiss Medical", "Galeno"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List caller = list;
    TFormAuxConfig form(nullptr, "Responsable:", &caller);
    EXPECT_EQ(runModal(form,
                       [&] {
                         click(form, c.action);
                         // Replaces the whole line, so "OSDE" opened by btEdit becomes "OSDE
                         // Binario"; the tick is not pressed in these cases.
                         child<QLineEdit>(form, "edAuxItem")->setText(c.typed);
                         if (c.byEnter)
                           QTest::keyClick(child<QLineEdit>(form, "edAuxItem"), Qt::Key_Return);
                         else
                           click(form, "btOK");
                       }),
              mrOk);
    EXPECT_EQ(caller, c.kept);
    // A blank line still closes with mrOk; the empty optional is what tells the caller that
    // nothing was entered.
    EXPECT_EQ(form.acceptedEntry(), c.chosen);
  }
  // Ticked, then OK: the new entry is the one selected.
  List caller = list;
  TFormAuxConfig form(nullptr, "Responsable:", &caller);
  runModal(form, [&] {
    click(form, "btAdd");
    type(form, "IOMA");
    click(form, "sbCheck");
    click(form, "btOK");
  });
  EXPECT_EQ(form.selectedEntry(), "IOMA");
  EXPECT_EQ(form.acceptedEntry(), "IOMA");
}

// The caller reads the selected entry after OK: the first at opening, none after a delete or
// in an empty list (the buttons that need a selection then do nothing), the one added last.
TEST_F(AuxConfigTest, SelectionAfterOk) {
  {
    List caller = list;
    TFormAuxConfig form(nullptr, "Indicaciones/motivo", &caller);
    EXPECT_EQ(runModal(form, [&] { click(form, "btOK"); }), mrOk);
    EXPECT_EQ(form.selectedEntry(), "OSDE");
  }
  {
    List caller = list;
    TFormAuxConfig form(nullptr, "Indicaciones/motivo", &caller);
    EXPECT_EQ(runModal(form,
                       [&] {
                         click(form, "btDelete");
                         click(form, "btOK");
                       }),
              mrOk);
    // Swiss Medical and Galeno remain, but neither is selected in place of the deleted entry.
    EXPECT_EQ(form.selectedEntry(), std::nullopt);
  }
  {
    List caller;
    TFormAuxConfig form(nullptr, "Observaciones", &caller);
    EXPECT_EQ(runModal(form,
                       [&] {
                         for (const char* name : {"btDelete", "SpeedButton1", "SpeedButton2"})
                           click(form, name);
                         click(form, "btAdd");
                         // The tick takes even an empty line and adds it as an entry, unlike btOK
                         // on a blank line, which adds nothing.
                         click(form, "sbCheck");
                         click(form, "btOK");
                       }),
              mrOk);
    EXPECT_EQ(caller, List{""});
    EXPECT_EQ(form.selectedEntry(), "") << "the entry added is the selected one";
  }
}

// Browsing and editing: which buttons work, and the edit line following the selection.
TEST_F(AuxConfigTest, BrowsingAndEditingStates) {
  List caller = list;
  TFormAuxConfig form(nullptr, "Responsable:", &caller);
  form.show();
  QLineEdit* edit = child<QLineEdit>(form, "edAuxItem");
  auto enabled = [&](const char* name) { return child<QWidget>(form, name)->isEnabled(); };
  EXPECT_EQ(child<QLabel>(form, "lAuxName")->text(), "Responsable:");
  EXPECT_EQ(edit->text(), "OSDE");
  EXPECT_TRUE(enabled("btAdd") && enabled("btEdit") && enabled("btDelete"));
  EXPECT_FALSE(enabled("sbCheck") || enabled("sbCancel") || enabled("edAuxItem"));
  select(form, 2);
  EXPECT_EQ(edit->text(), "Galeno");
  click(form, "btAdd");
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_EQ(edit->text(), "");
  EXPECT_FALSE(enabled("btAdd") || enabled("btEdit") || enabled("btDelete"));
  EXPECT_TRUE(enabled("sbCheck") && enabled("sbCancel"));
  // Cancelling brings back the selected entry's text, not the blank line that btAdd opened.
  click(form, "sbCancel");
  EXPECT_EQ(edit->text(), "Galeno");
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_EQ(form.size(), QSize(293, 254));
}

}  // namespace
