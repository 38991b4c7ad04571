#pragma once
// Editor of a study's written conclusion, stored as RTF in the study's text attribute
// "conclusion": bold, italic, underline, font, colour, clipboard and undo commands, a save command
// that stores the text and saves the study, and predefined texts kept in the settings
// section "FrameConclusion" (shared by all studies) that can be appended to the text.
#include <memory>

#include "TFrameStudyView.h"

class QTextCharFormat;

namespace Ui {
class TFrameConclusionView;
}

class TFrameConclusionView : public TFrameStudyView {
  Q_OBJECT
 public:
  // The settings key and section of the predefined texts.
  static constexpr const char* registryKey = "Software\\Dorlenta\\Ondrelix ECG";
  static constexpr const char* settingsSection = "FrameConclusion";

  // Loads the study's conclusion (the editor starts unmodified) and the predefined texts.
  TFrameConclusionView(QWidget* owner, TErgoStudy* study);
  ~TFrameConclusionView() override;

  // Whether the text changed since it was loaded or last saved, so that the owner can
  // offer to save before closing.
  bool isModified() const;
  // The save command: stores the text in the study and saves the study through the
  // database; the editor stays modified when the save fails.
  void save();

  void retranslateUi();

 private:
  void loadPredefinedTexts();
  void savePredefinedTexts();

  void ActionSaveExecute();
  void ActionBoldExecute(bool checked);
  void ActionItalicExecute(bool checked);
  void ActionUnderlineExecute(bool checked);
  void ToolButton5Click();
  void ActionColorExecute();
  void richEditTextSelectionChange();
  void ActionTextInsertExecute();
  void ActionTextEditExecute();
  void ActionTextNewExecute();
  void ActionTextDeleteExecute();
  void ActionAddToPredefinedExecute();
  void listPredefinedTextDblClick();
  void predefinedActionsUpdate();

  void mergeFormat(const QTextCharFormat& format);
  bool hasSelectedItem() const;

  std::unique_ptr<Ui::TFrameConclusionView> ui;
};
