// The conclusion view over a real temporary database: formatted text saved in the study's
// "conclusion" and read back after reopening, RTF written by another editor, the format
// commands and the modified flag.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFontDialog>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <sstream>

#include "ConclusionTestSupport.h"
#include "ErgoError.h"
#include "IniSettings.h"
#include "StudyFixture.h"
#include "TestApplication.h"

namespace {

// Runs the view over a database in a temporary folder, with the settings moved there as well. In
// each test the view is destroyed before its study is closed, because it works on that study.
class ConclusionViewTest : public StudyFixture {
 protected:
  // The application has to exist before any widget, and the settings root is changed before the
  // database is opened.
  ConclusionViewTest() {
    testApplication();
    IniSettings::setRoot(temp / "settings");
    ergoDatabase = &open();
  }
  // Both globals would otherwise outlive the test and reach into its folder.
  ~ConclusionViewTest() override {
    ergoDatabase = nullptr;
    IniSettings::setRoot({});
  }

  static std::unique_ptr<TFrameConclusionView> viewOf(TErgoStudy* study) {
    auto view = std::make_unique<TFrameConclusionView>(nullptr, study);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(640, 420);
    view->show();
    return view;
  }

  // Goes through a real click, so the wiring from button to command is tested too.
  static void click(TFrameConclusionView& view, const char* button) {
    QTest::mouseClick(view.findChild<QToolButton*>(button), Qt::LeftButton);
  }

  // Study number of a new study whose conclusion the view saved as typed below.
  int typeAndSaveConclusion() {
    TErgoStudy* study = newStudy(*db);
    // A new study comes with a conclusion of its own, "Prueba negativa"; it is removed so that the
    // document holds just the typed text.
    study->properties["conclusion"] = "";
    auto view = viewOf(study);
    QTextEdit* edit = editorOf(*view);
    edit->setFocus();
    typeText(edit, "Prueba ");
    // With nothing selected, the button changes the format of what is typed next, and the second
    // click ends it.
    click(*view, "btBold");
    typeText(edit, "máxima");
    click(*view, "btBold");
    typeText(edit, ", ");
    click(*view, "btItalic");
    typeText(edit, "suspendida por fatiga");
    click(*view, "btItalic");
    QTest::keyClick(edit, Qt::Key_Return);
    click(*view, "btUnderline");
    typeText(edit, "Depresión");
    click(*view, "btUnderline");
    typeText(edit, " del ST:");
    // The Tab key must put a tab character into the text and not move the focus.
    QTest::keyClick(edit, Qt::Key_Tab);
    // Set up before the click: the dialog runs its own event loop inside the click, and the timer
    // answers it from there.
    whenModal<QColorDialog>([](QColorDialog& dialog) {
      dialog.setCurrentColor(QColor(192, 0, 0));
      dialog.accept();
    });
    click(*view, "btColor");
    typeText(edit, "1,5 mm");
    QTest::keyClick(edit, Qt::Key_Return);
    typeText(edit, "Isquemia inducible: sí. Señal estable, ¿artefactos? ¡No! Ü");
    // Taken before saving, as the reference for the text read back from the file.
    typed = runsOf(*edit->document());
    click(*view, "btSave");
    EXPECT_FALSE(view->isModified());
    const int id = study->id;
    view.reset();
    db->closeStudy(study);
    return id;
  }

  std::vector<TextRun> typed;
};

TEST_F(ConclusionViewTest, FormattedConclusionComesBackAfterReopeningTheStudy) {
  const int id = typeAndSaveConclusion();
  // The conclusion is stored as RTF inside the study file.
  EXPECT_NE(read("00000001.study").find("{\\rtf1"), std::string::npos);

  // Opens the database again and the study by its number, so the text comes from what was saved
  // and not from the closed view.
  ergoDatabase = &open();
  TErgoStudy* study = db->openStudy(id);
  ASSERT_NE(study, nullptr);
  auto view = viewOf(study);
  const QTextDocument& document = *editorOf(*view)->document();
  EXPECT_EQ(document.toPlainText().toStdString(),
            "Prueba máxima, suspendida por fatiga\nDepresión del ST:\t1,5 mm\n"
            "Isquemia inducible: sí. Señal estable, ¿artefactos? ¡No! Ü");
  EXPECT_EQ(runsOf(document), typed);
  EXPECT_TRUE(runAt(document, "máxima").bold);
  EXPECT_FALSE(runAt(document, "Prueba").bold);
  EXPECT_TRUE(runAt(document, "suspendida").italic);
  EXPECT_TRUE(runAt(document, "Depresión").underline);
  EXPECT_FALSE(runAt(document, " del ST").underline);
  EXPECT_EQ(runAt(document, "1,5 mm").color, "#c00000");
  EXPECT_FALSE(view->isModified());
  // Loading the text must leave nothing to save.
  EXPECT_FALSE(actionOf(*view, "ActionSave")->isEnabled());
  view.reset();
  db->closeStudy(study);
}

TEST_F(ConclusionViewTest, RtfOfAnotherEditorReadsWithItsTextAndStyles) {
  std::ifstream in(std::string(ONDRELIX_SOURCE_DIR) + "/tests/review/views/data/other-editor.rtf",
                   std::ios::binary);
  std::ostringstream rtf;
  rtf << in.rdbuf();
  // A file that cannot be opened gives an empty string, so this stops the test before it compares
  // nothing.
  ASSERT_FALSE(rtf.str().empty());
  TErgoStudy* study = newStudy(*db);
  // Placed in the property before the view is built, which loads its text from there.
  study->properties["conclusion"] = rtf.str();
  auto view = viewOf(study);
  const QTextDocument& document = *editorOf(*view)->document();

  EXPECT_EQ(document.toPlainText().toStdString(),
            "Prueba ergométrica máxima, suspendida por fatiga.\nDepresión del ST:\t1,5 mm en V5.\n"
            "Conclusión: isquemia inducible.");
  const TextRun plain = runAt(document, "Prueba ergométrica");
  EXPECT_FALSE(plain.bold || plain.italic || plain.underline);
  EXPECT_EQ(plain.family, "Arial");
  EXPECT_EQ(plain.points, 10);
  EXPECT_TRUE(runAt(document, "máxima").bold);
  EXPECT_FALSE(runAt(document, ", suspendida").bold);
  EXPECT_TRUE(runAt(document, "suspendida por fatiga").italic);
  EXPECT_TRUE(runAt(document, "Depresión").underline);
  EXPECT_FALSE(runAt(document, " del ST").underline);
  EXPECT_EQ(runAt(document, "1,5 mm").color, "#c00000");
  // An empty colour means that the run sets none, so the red ends with its own run.
  EXPECT_EQ(runAt(document, " en V5").color, "");
  const TextRun last = runAt(document, "Conclusión: isquemia");
  EXPECT_EQ(last.family, "Times New Roman");
  EXPECT_EQ(last.points, 14);
  EXPECT_EQ(last.color, "#0000ff");
  EXPECT_FALSE(view->isModified());

  // Saved again, it reads back the same.
  editorOf(*view)->document()->setModified(true);
  view->save();
  // Copied before the next line, which destroys the old view and with it the document that the
  // reference names.
  const std::vector<TextRun> before = runsOf(document);
  view = viewOf(study);
  EXPECT_EQ(runsOf(*editorOf(*view)->document()), before);
  view.reset();
  db->closeStudy(study);
}

TEST_F(ConclusionViewTest, FormatCommandsFollowAndChangeTheSelection) {
  TErgoStudy* study = newStudy(*db);
  // After \b0 the first space only ends the control word and the second is text, hence the run "
  // regular" with its leading space.
  study->properties["conclusion"] =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Ritmo \\b sinusal\\b0  regular\\par}";
  auto view = viewOf(study);
  QTextEdit* edit = editorOf(*view);
  QAction* bold = actionOf(*view, "ActionBold");
  // Selects the first occurrence, as a user would, and the state of the actions has to follow.
  const auto select = [&](const QString& text) { edit->setTextCursor(edit->document()->find(text)); };

  select("sinusal");
  EXPECT_TRUE(bold->isChecked());
  select("Ritmo");
  EXPECT_FALSE(bold->isChecked());
  select("Ritmo sinusal");
  EXPECT_FALSE(bold->isChecked()) << "a selection partly bold is not bold";
  // From the unchecked state the command makes the whole selection bold; it does not invert each
  // run.
  bold->trigger();
  EXPECT_TRUE(runAt(*edit->document(), "Ritmo").bold);
  EXPECT_TRUE(runAt(*edit->document(), "sinusal").bold);
  EXPECT_FALSE(runAt(*edit->document(), " regular").bold);
  select("sinusal");
  // Now the selection is bold throughout, so the same command removes it, and just there.
  bold->trigger();
  EXPECT_FALSE(runAt(*edit->document(), "sinusal").bold);
  EXPECT_TRUE(runAt(*edit->document(), "Ritmo").bold);

  select("regular");
  whenModal<QFontDialog>([](QFontDialog& dialog) {
    dialog.setCurrentFont(QFont("Liberation Serif", 16));
    dialog.accept();
  });
  click(*view, "ToolButton5");
  const TextRun font = runAt(*edit->document(), "regular");
  EXPECT_EQ(font.family, "Liberation Serif");
  EXPECT_EQ(font.points, 16);
  EXPECT_EQ(runAt(*edit->document(), "Ritmo").family, "Arial");

  // A cancelled dialog must leave the font as it was, even though another one was picked in it.
  whenModal<QFontDialog>([](QFontDialog& dialog) {
    dialog.setCurrentFont(QFont("Liberation Mono", 20));
    dialog.reject();
  });
  click(*view, "ToolButton5");
  EXPECT_EQ(runAt(*edit->document(), "regular").family, "Liberation Serif");

  EXPECT_TRUE(actionOf(*view, "ActionUndo")->isEnabled());
  // "regular" is still selected. Moving the cursor to the end drops the selection, and Copy and
  // Cut go with it.
  EXPECT_TRUE(actionOf(*view, "ActionCopy")->isEnabled());
  edit->moveCursor(QTextCursor::End);
  EXPECT_FALSE(actionOf(*view, "ActionCopy")->isEnabled());
  EXPECT_FALSE(actionOf(*view, "ActionCut")->isEnabled());
  view.reset();
  db->closeStudy(study);
}

TEST_F(ConclusionViewTest, ModifiedFlagTellsWhetherTheTextNeedsSaving) {
  TErgoStudy* study = newStudy(*db);
  // The property is missing altogether, and the view has to open with an empty text.
  study->properties.erase("conclusion");
  auto view = viewOf(study);
  QAction* save = actionOf(*view, "ActionSave");
  EXPECT_TRUE(editorOf(*view)->document()->isEmpty());
  EXPECT_FALSE(view->isModified());
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(actionOf(*view, "ActionUndo")->isEnabled()) << "loading the text is not an edit";

  typeText(editorOf(*view), "Sin cambios");
  EXPECT_TRUE(view->isModified());
  EXPECT_TRUE(save->isEnabled());
  // Saves through the action, which must also clear the flag and disable itself.
  save->trigger();
  EXPECT_FALSE(view->isModified());
  EXPECT_FALSE(save->isEnabled());

  editorOf(*view)->undo();
  EXPECT_TRUE(view->isModified()) << "undoing a saved edit changes the text again";
  view.reset();
  db->closeStudy(study);
}

// A save that fails keeps the text and the flag, so that the user can try again.
class FailingSaveDatabase : public TVclErgoDatabase {
 public:
  using TVclErgoDatabase::TVclErgoDatabase;
  // Fails every save of a study; the rest of the database works as usual.
  void saveStudy(TErgoStudy&) override { throw ErgoError("no queda espacio en el disco"); }
};

TEST_F(ConclusionViewTest, FailedSaveLeavesTheTextModified) {
  // The first database is let go before another opens the same folder, and the global, left
  // pointing at the old one, is set anew.
  db.reset();
  db = std::make_unique<FailingSaveDatabase>(dataFolder(), settingsFile());
  ergoDatabase = db.get();
  TErgoStudy* study = newStudy(*db);
  auto view = viewOf(study);
  typeText(editorOf(*view), "Prueba positiva. ");
  // The error has to reach the caller of save and not be swallowed by the view.
  EXPECT_THROW(view->save(), ErgoError);
  EXPECT_TRUE(view->isModified());
  EXPECT_TRUE(actionOf(*view, "ActionSave")->isEnabled());
  // The typed text lands right after the conclusion a new study comes with, so the view starts
  // with its cursor at the end.
  EXPECT_EQ(editorOf(*view)->toPlainText().toStdString(), "Prueba negativaPrueba positiva. ");
  view.reset();
  db->closeStudy(study);
}

}  // namespace
