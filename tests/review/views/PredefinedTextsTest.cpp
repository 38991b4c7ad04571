// The predefined texts of the conclusion view in the settings section "FrameConclusion":
// reading, the commands that change the list, and appending a text to the conclusion.
#include <gtest/gtest.h>

#include <QInputDialog>
#include <QListWidget>
#include <QTest>

#include <map>
#include <optional>

#include "ConclusionTestSupport.h"
#include "IniSettings.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "TestApplication.h"

namespace {

// Keeps the settings in a temporary folder and the study in memory, so a test needs no stored
// study. Views write through their actions; stored() and freshly built views then show what really
// reached the file.
class PredefinedTextsTest : public ::testing::Test {
 protected:
  PredefinedTextsTest() {
    testApplication();
    // Must come before a view or settings() looks for the file, and is undone in the destructor
    // because the root is static.
    IniSettings::setRoot(temp.path());
    // Two paragraphs, each closed by \par; the insertion tests compare against their plain text.
    study.properties["conclusion"] = "{\\rtf1\\ansi Ritmo sinusal.\\par Sin arritmias.\\par}";
  }
  ~PredefinedTextsTest() override { IniSettings::setRoot({}); }

  static IniSettings settings() {
    // Builds a new object on each call, so no test reads values kept by an earlier one.
    return IniSettings(IniSettings::fileForKey(TFrameConclusionView::registryKey));
  }
  static void store(const std::map<std::string, std::string>& values) {
    IniSettings ini = settings();
    for (const auto& [key, value] : values) ini.write(TFrameConclusionView::settingsSection, key, value);
  }
  // Tells a key that was never written (nullopt) from one stored as an empty text.
  static std::optional<std::string> stored(const std::string& key) {
    return settings().read(TFrameConclusionView::settingsSection, key);
  }

  std::unique_ptr<TFrameConclusionView> makeView() {
    auto view = std::make_unique<TFrameConclusionView>(nullptr, &study);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(640, 420);
    view->show();
    return view;
  }
  static QListWidget* listOf(TFrameConclusionView& view) {
    return view.findChild<QListWidget*>("listPredefinedText");
  }
  static std::vector<std::string> itemsOf(TFrameConclusionView& view) {
    std::vector<std::string> items;
    for (int i = 0; i < listOf(view)->count(); ++i)
      items.push_back(listOf(view)->item(i)->text().toStdString());
    return items;
  }
  static void answerInput(const QString& text, bool ok) {
    // Must be called before the action is triggered, because the input dialog blocks until it is
    // closed. One call answers one dialog.
    whenModal<QInputDialog>([text, ok](QInputDialog& dialog) {
      dialog.setTextValue(text);
      ok ? dialog.accept() : dialog.reject();
    });
  }

  TempDir temp;
  TErgoStudy study;
};

using Items = std::vector<std::string>;

TEST_F(PredefinedTextsTest, ListReadsTheCountedNonEmptyTexts) {
  struct Case {
    std::map<std::string, std::string> values;
    Items expected;
  };
  // The count decides what is read: a text beyond it is ignored, and without a count nothing is
  // read even if texts are present. Empty texts inside the count are skipped without ending the
  // list. At the limit, index 999 is the last one read and 1000 is left out.
  const Case cases[] = {
      {{}, {}},
      {{{"PredefinedTextCount", "3"},
        {"PredefinedText0", "Prueba negativa."},
        {"PredefinedText1", ""},
        {"PredefinedText2", "Isquemia inducible con depresión del ST."}},
       {"Prueba negativa.", "Isquemia inducible con depresión del ST."}},
      {{{"PredefinedTextCount", "1"}, {"PredefinedText0", "Uno"}, {"PredefinedText1", "Sobrante"}}, {"Uno"}},
      {{{"PredefinedText0", "Sin cuenta"}}, {}},
      // A hand-edited count is read up to 1000 texts.
      {{{"PredefinedTextCount", "2147483647"},
        {"PredefinedText0", "Uno"},
        {"PredefinedText999", "Último"},
        {"PredefinedText1000", "Sobrante"}},
       {"Uno", "Último"}},
  };
  for (const Case& c : cases) {
    // Clears the keys of the case before, which would otherwise still be there, as store() only
    // adds or overwrites.
    std::filesystem::remove_all(temp.path());
    store(c.values);
    auto view = makeView();
    EXPECT_EQ(itemsOf(*view), c.expected);
    // Insert, edit and delete need a selected text, and a fresh view has none; creating a new one
    // is possible at once.
    EXPECT_FALSE(actionOf(*view, "ActionTextInsert")->isEnabled());
    EXPECT_FALSE(actionOf(*view, "ActionTextEdit")->isEnabled());
    EXPECT_FALSE(actionOf(*view, "ActionTextDelete")->isEnabled());
    EXPECT_TRUE(actionOf(*view, "ActionTextNew")->isEnabled());
  }
}

// A count above the limit is noted once for the user, however many views read it.
TEST_F(PredefinedTextsTest, ACountAboveTheLimitIsNotedOnce) {
  TVclErgoDatabase database(temp.path() / "data", temp.path() / "DB.ini");
  // The note is collected by the global database, so it has to be set while the views read their
  // lists.
  ergoDatabase = &database;
  store({{"PredefinedTextCount", "1001"}, {"PredefinedText0", "Uno"}});
  // Each view is a temporary that is gone before the next one is built, so the single note cannot
  // come from the view remembering it.
  const Items first = itemsOf(*makeView()), second = itemsOf(*makeView());
  // Cleared while the local database still exists, so that the global never points at a destroyed
  // object.
  ergoDatabase = nullptr;
  EXPECT_EQ(first, Items{"Uno"});
  EXPECT_EQ(second, Items{"Uno"});
  EXPECT_EQ(database.getNotes(),
            Items{"\"" + settings().file().string() +
                  "\" indica más de 1000 textos predefinidos; los demás se pasaron por alto."});
}

TEST_F(PredefinedTextsTest, NewEditAndDeleteAreStoredAndReadBack) {
  auto view = makeView();
  answerInput("Capacidad funcional conservada; respuesta tensional normal.", true);
  actionOf(*view, "ActionTextNew")->trigger();
  // A cancelled dialog and an accepted empty text add nothing, so five answers leave three texts.
  answerInput("Cancelado", false);
  actionOf(*view, "ActionTextNew")->trigger();
  answerInput("", true);
  actionOf(*view, "ActionTextNew")->trigger();
  answerInput("Depresión del ST de 2 mm en V4-V6.", true);
  actionOf(*view, "ActionTextNew")->trigger();
  answerInput("Extrasístoles ventriculares aisladas.", true);
  actionOf(*view, "ActionTextNew")->trigger();
  EXPECT_EQ(stored("PredefinedTextCount"), "3");
  // Read through a second view, which knows only what the first one has written to the file.
  EXPECT_EQ(itemsOf(*makeView()),
            (Items{"Capacidad funcional conservada; respuesta tensional normal.",
                   "Depresión del ST de 2 mm en V4-V6.", "Extrasístoles ventriculares aisladas."}));

  listOf(*view)->setCurrentRow(1);
  EXPECT_TRUE(actionOf(*view, "ActionTextEdit")->isEnabled());
  answerInput("Depresión del ST de 1 mm en V5.", true);
  actionOf(*view, "ActionTextEdit")->trigger();
  // Cancelling an edit keeps the text of the edit before it.
  answerInput("Descartado", false);
  actionOf(*view, "ActionTextEdit")->trigger();
  EXPECT_EQ(stored("PredefinedText1"), "Depresión del ST de 1 mm en V5.");

  // Row 2 is the last one, so deleting it needs no other text to move; the count drops to 2 and
  // the old key stays behind unread.
  listOf(*view)->setCurrentRow(2);
  actionOf(*view, "ActionTextDelete")->trigger();
  EXPECT_EQ(stored("PredefinedTextCount"), "2");
  EXPECT_EQ(stored("PredefinedText2"), "Extrasístoles ventriculares aisladas.") << "left, and not read";
  EXPECT_FALSE(actionOf(*view, "ActionTextDelete")->isEnabled()) << "nothing stays selected";
  EXPECT_EQ(itemsOf(*makeView()), (Items{"Capacidad funcional conservada; respuesta tensional normal.",
                                         "Depresión del ST de 1 mm en V5."}));

  // Edited into an empty text: kept in the list and the file, skipped when read.
  listOf(*view)->setCurrentRow(0);
  answerInput("", true);
  actionOf(*view, "ActionTextEdit")->trigger();
  // The open view and the file differ from a new view here: the edited row stays as an empty item,
  // so the rows after it keep their numbers.
  EXPECT_EQ(itemsOf(*view), (Items{"", "Depresión del ST de 1 mm en V5."}));
  EXPECT_EQ(stored("PredefinedText0"), "");
  EXPECT_EQ(itemsOf(*makeView()), (Items{"Depresión del ST de 1 mm en V5."}));
}

TEST_F(PredefinedTextsTest, InsertAppendsALastParagraphWhereverTheCaretIs) {
  store({{"PredefinedTextCount", "1"}, {"PredefinedText0", "Prueba clínica y eléctricamente negativa."}});
  auto view = makeView();
  QTextEdit* edit = editorOf(*view);
  QTextCursor middle = edit->textCursor();
  // Puts the caret inside the first word, to prove that the text goes to the end and not to the
  // caret.
  middle.setPosition(3);
  edit->setTextCursor(middle);

  // The action is disabled without a selected text, and triggering a disabled QAction does
  // nothing.
  actionOf(*view, "ActionTextInsert")->trigger();
  EXPECT_EQ(edit->toPlainText().toStdString(), "Ritmo sinusal.\nSin arritmias.") << "nothing selected";
  EXPECT_FALSE(view->isModified());

  listOf(*view)->setCurrentRow(0);
  actionOf(*view, "ActionTextInsert")->trigger();
  EXPECT_EQ(edit->toPlainText().toStdString(),
            "Ritmo sinusal.\nSin arritmias.\nPrueba clínica y eléctricamente negativa.");
  // Inserting must not take the user's caret along to the end of the document.
  EXPECT_EQ(edit->textCursor().position(), 3);
  EXPECT_TRUE(view->isModified());

  // A double click inserts too; an empty last paragraph takes the text.
  QTextCursor end(edit->document());
  end.movePosition(QTextCursor::End);
  // Leaves an empty paragraph at the end. The inserted text must fill it; a further paragraph
  // would show up as a blank line in the comparison.
  end.insertBlock();
  const QRect item = listOf(*view)->visualItemRect(listOf(*view)->item(0));
  // An item that is not laid out has an empty rectangle, and the clicks would miss it.
  ASSERT_FALSE(item.isEmpty());
  // A real double click begins with a single one. Only one more copy of the text is expected, so
  // the first click alone must not insert.
  QTest::mouseClick(listOf(*view)->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  QTest::mouseDClick(listOf(*view)->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  EXPECT_EQ(edit->toPlainText().toStdString(),
            "Ritmo sinusal.\nSin arritmias.\nPrueba clínica y eléctricamente negativa.\n"
            "Prueba clínica y eléctricamente negativa.");
}

TEST_F(PredefinedTextsTest, LineAtTheCaretBecomesAPredefinedTextUnlessBlank) {
  // Paragraph 0 holds text between a tab and a blank, paragraph 1 is empty and paragraph 2 has
  // only blanks and a tab.
  study.properties["conclusion"] =
      "{\\rtf1\\ansi \\tab Respuesta cronotr\\'f3pica adecuada. \\par \\par    \\tab\\par}";
  auto view = makeView();
  QTextEdit* edit = editorOf(*view);
  QAction* add = actionOf(*view, "ActionAddToPredefined");
  // Paragraphs are counted from 0; the cursor is placed at the start of the block, so the action
  // takes the whole line without a selection.
  const auto caretIn = [&](int paragraph) {
    QTextCursor cursor(edit->document()->findBlockByNumber(paragraph));
    edit->setTextCursor(cursor);
  };
  caretIn(1);
  add->trigger();
  caretIn(2);
  add->trigger();
  EXPECT_EQ(itemsOf(*view), Items{});
  // A refused line writes nothing at all: the count is missing, not "0".
  EXPECT_EQ(stored("PredefinedTextCount"), std::nullopt);
  caretIn(0);
  add->trigger();
  // The line is stored as it stands, with its leading tab and trailing blank; blanks are looked at
  // only to decide whether the line is empty.
  EXPECT_EQ(itemsOf(*makeView()), Items{"\tRespuesta cronotrópica adecuada. "});
  // Copying a line into the list leaves the conclusion itself unchanged.
  EXPECT_FALSE(view->isModified());
}

}  // namespace
