/*
 * Edits the study's conclusion as rich text next to a list of reusable texts. The conclusion is
 * read as RTF from the study's properties when the view is built, and save puts it back there and
 * then stores the study; in between, the document's modified flag is the record of unsaved
 * changes. Format commands merge a partial format into the text, and the editor's signals bring
 * the buttons back in line with it. The reusable texts live apart from the study, in a settings
 * file that is rewritten after each change to the list.
 */
#include "TFrameConclusionView.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QIcon>
#include <QInputDialog>
#include <QListWidget>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <string>

#include "CatalogueTranslator.h"
#include "FormIcons.h"
#include "IniSettings.h"
#include "QtText.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "TErgoDatabase.h"
#include "TErgoStudy.h"
#include "TextFormat.h"
#include "Translation.h"
#include "ui_TFrameConclusionView.h"

namespace {

constexpr const char* kConclusion = "conclusion";
constexpr const char* kCount = "PredefinedTextCount";
// A prefix, completed by the position in the list counted from 0: three texts are stored as
// PredefinedText0 to PredefinedText2.
constexpr const char* kText = "PredefinedText";
// More would be no list to choose from; a hand-edited count beyond it is ignored.
constexpr int maxPredefinedTexts = 1000;

// The colour command's icon: a letter over a bar of the colour.
QIcon colorIcon(const QColor& color) {
  QPixmap picture(22, 22);
  // A new pixmap's contents are undefined, so it must be cleared before drawing on it.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  QFont font = painter.font();
  font.setPixelSize(14);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(60, 60, 60));
  painter.drawText(QRect(0, 0, 22, 17), Qt::AlignCenter, QStringLiteral("A"));
  painter.fillRect(QRect(3, 17, 16, 4), color);
  return QIcon(picture);
}

// Whether every character of the selection has the property; without a selection, the
// format the next typed character takes.
bool selectionHas(const QTextEdit& edit, const std::function<bool(const QTextCharFormat&)>& has) {
  const QTextCursor cursor = edit.textCursor();
  if (!cursor.hasSelection()) return has(edit.currentCharFormat());
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  const QTextDocument& document = *edit.document();
  // Starts at the paragraph that holds the selection's start and goes on until one begins at or
  // after its end. Inside a paragraph, each fragment is a run of text with one format, so a single
  // test covers all its characters.
  for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Skips runs that merely touch the selection: for positions 5 to 10, a run that ends at 5 or
      // begins at 10 has no selected character.
      if (fragment.position() >= end || fragment.position() + fragment.length() <= start) continue;
      if (!has(fragment.charFormat())) return false;
    }
  }
  // Also the answer when the selection holds no text run, as with empty paragraphs.
  return true;
}

}  // namespace

// The signals are connected before the text is loaded, and the states they report are then set by
// hand, because Qt emits them on changes and not for the starting state.
TFrameConclusionView::TFrameConclusionView(QWidget* owner, TErgoStudy* study)
    : TFrameStudyView(owner, study), ui(std::make_unique<Ui::TFrameConclusionView>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);

  ui->ActionBold->setIcon(formIcon("format-text-bold"));
  ui->ActionItalic->setIcon(formIcon("format-text-italic"));
  ui->ActionUnderline->setIcon(formIcon("format-text-underline"));
  ui->ToolButton5->setIcon(formIcon("preferences-desktop-font"));
  ui->ActionColor->setIcon(colorIcon(QColor(192, 0, 0)));
  ui->ActionCopy->setIcon(formIcon("edit-copy"));
  ui->ActionCut->setIcon(formIcon("edit-cut"));
  ui->ActionPaste->setIcon(formIcon("edit-paste"));
  ui->ActionUndo->setIcon(formIcon("edit-undo"));
  ui->ActionSave->setIcon(formIcon("document-save"));
  ui->ActionAddToPredefined->setIcon(formIcon("list-add"));
  // A button takes icon, checked and enabled state from its default action, so the rest of the
  // code updates the actions and leaves the buttons alone.
  ui->btBold->setDefaultAction(ui->ActionBold);
  ui->btItalic->setDefaultAction(ui->ActionItalic);
  ui->btUnderline->setDefaultAction(ui->ActionUnderline);
  ui->btColor->setDefaultAction(ui->ActionColor);
  ui->btCopy->setDefaultAction(ui->ActionCopy);
  ui->btCut->setDefaultAction(ui->ActionCut);
  ui->btPaste->setDefaultAction(ui->ActionPaste);
  ui->btUndo->setDefaultAction(ui->ActionUndo);
  ui->btSave->setDefaultAction(ui->ActionSave);
  ui->ToolButton3->setDefaultAction(ui->ActionAddToPredefined);
  ui->sbTextInsert->setDefaultAction(ui->ActionTextInsert);
  ui->sbTextEdit->setDefaultAction(ui->ActionTextEdit);
  ui->sbTextNew->setDefaultAction(ui->ActionTextNew);
  ui->sbTextDelete->setDefaultAction(ui->ActionTextDelete);
  ui->listPredefinedText->addActions(
      {ui->ActionTextInsert, ui->ActionTextEdit, ui->ActionTextNew, ui->ActionTextDelete});
  ui->Splitter1->setStretchFactor(0, 1);
  ui->Splitter1->setStretchFactor(1, 0);
  ui->Splitter1->setSizes({300, 120});

  QTextEdit* edit = ui->richEditText;
  QTextDocument* document = edit->document();
  connect(ui->ActionSave, &QAction::triggered, this, [this] { ActionSaveExecute(); });
  connect(ui->ActionBold, &QAction::triggered, this, [this](bool on) { ActionBoldExecute(on); });
  connect(ui->ActionItalic, &QAction::triggered, this, [this](bool on) { ActionItalicExecute(on); });
  connect(ui->ActionUnderline, &QAction::triggered, this, [this](bool on) { ActionUnderlineExecute(on); });
  connect(ui->ActionColor, &QAction::triggered, this, [this] { ActionColorExecute(); });
  connect(ui->ActionCopy, &QAction::triggered, edit, &QTextEdit::copy);
  connect(ui->ActionCut, &QAction::triggered, edit, &QTextEdit::cut);
  connect(ui->ActionPaste, &QAction::triggered, edit, &QTextEdit::paste);
  connect(ui->ActionUndo, &QAction::triggered, edit, &QTextEdit::undo);
  connect(ui->ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
  connect(ui->ActionTextInsert, &QAction::triggered, this, [this] { ActionTextInsertExecute(); });
  connect(ui->ActionTextEdit, &QAction::triggered, this, [this] { ActionTextEditExecute(); });
  connect(ui->ActionTextNew, &QAction::triggered, this, [this] { ActionTextNewExecute(); });
  connect(ui->ActionTextDelete, &QAction::triggered, this, [this] { ActionTextDeleteExecute(); });
  connect(ui->ActionAddToPredefined, &QAction::triggered, this, [this] { ActionAddToPredefinedExecute(); });
  connect(ui->listPredefinedText, &QListWidget::itemDoubleClicked, this,
          [this] { listPredefinedTextDblClick(); });
  // An item can be current without being selected and the other way round, so either signal alone
  // would miss changes that hasSelectedItem depends on.
  connect(ui->listPredefinedText, &QListWidget::itemSelectionChanged, this,
          [this] { predefinedActionsUpdate(); });
  connect(ui->listPredefinedText, &QListWidget::currentItemChanged, this,
          [this] { predefinedActionsUpdate(); });
  connect(edit, &QTextEdit::cursorPositionChanged, this, [this] { richEditTextSelectionChange(); });
  connect(edit, &QTextEdit::selectionChanged, this, [this] { richEditTextSelectionChange(); });
  // Covers a format switched on with no selection: the cursor does not move, but the next typed
  // character will look different.
  connect(edit, &QTextEdit::currentCharFormatChanged, this, [this] { richEditTextSelectionChange(); });
  connect(edit, &QTextEdit::copyAvailable, ui->ActionCopy, &QAction::setEnabled);
  connect(edit, &QTextEdit::copyAvailable, ui->ActionCut, &QAction::setEnabled);
  connect(edit, &QTextEdit::undoAvailable, ui->ActionUndo, &QAction::setEnabled);
  // Saving is offered just while there are changes: the flag set by an edit enables the action,
  // and the reset in save disables it.
  connect(document, &QTextDocument::modificationChanged, ui->ActionSave, &QAction::setEnabled);

  RtfReader::read(study->properties[kConclusion], *document);
  // Loading must not count as an edit, so the flag is cleared after the text is in; otherwise a
  // freshly opened conclusion could pass for a modified one.
  document->setModified(false);
  ui->ActionSave->setEnabled(false);
  ui->ActionCopy->setEnabled(false);
  ui->ActionCut->setEnabled(false);
  ui->ActionUndo->setEnabled(false);
  loadPredefinedTexts();
  predefinedActionsUpdate();
  richEditTextSelectionChange();
}

TFrameConclusionView::~TFrameConclusionView() = default;

void TFrameConclusionView::retranslateUi() {
  ui->retranslateUi(this);
}

bool TFrameConclusionView::isModified() const {
  return ui->richEditText->document()->isModified();
}

// The flag is cleared last. Should storing the study throw, the text still counts as modified and
// can be saved again, although the study in memory already holds the new RTF.
void TFrameConclusionView::save() {
  const std::string rtf = RtfWriter::write(*ui->richEditText->document());
  study->properties[kConclusion] = rtf;
  ergoDatabase->saveStudy(*study);
  ui->richEditText->document()->setModified(false);
}

void TFrameConclusionView::ActionSaveExecute() {
  save();
}

// Just the properties set in the given format change; colour or size stay as they are when bold is
// switched. It applies to the selection, or to what is typed next if there is none.
void TFrameConclusionView::mergeFormat(const QTextCharFormat& format) {
  ui->richEditText->mergeCurrentCharFormat(format);
}

void TFrameConclusionView::ActionBoldExecute(bool checked) {
  QTextCharFormat format;
  // The flag is the action's state after the click, so it says what the text should become, not
  // what it was.
  format.setFontWeight(checked ? QFont::Bold : QFont::Normal);
  mergeFormat(format);
}

void TFrameConclusionView::ActionItalicExecute(bool checked) {
  QTextCharFormat format;
  format.setFontItalic(checked);
  mergeFormat(format);
}

void TFrameConclusionView::ActionUnderlineExecute(bool checked) {
  QTextCharFormat format;
  format.setFontUnderline(checked);
  mergeFormat(format);
}

void TFrameConclusionView::ToolButton5Click() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, ui->richEditText->currentFont(), this, qs(i18n::_("Fuente")));
  if (ok) {
    QTextCharFormat format;
    // This sets the font's properties all together, so a selection of mixed fonts becomes uniform.
    // Cancelling leaves the text untouched.
    format.setFont(font);
    mergeFormat(format);
  }
  // The chosen font may have changed weight, slant or underline, so the three buttons are brought
  // up to date.
  richEditTextSelectionChange();
  ui->richEditText->setFocus();
}

// The text colour, which the font dialog of this platform does not offer.
void TFrameConclusionView::ActionColorExecute() {
  const QColor color = QColorDialog::getColor(ui->richEditText->textColor(), this, qs(i18n::_("Color")));
  // The dialog returns an invalid colour when it is cancelled.
  if (color.isValid()) {
    QTextCharFormat format;
    format.setForeground(color);
    mergeFormat(format);
  }
  ui->richEditText->setFocus();
}

// Runs at each change of cursor, selection or current format. setChecked does not emit triggered,
// which the format commands are connected to, so updating the buttons does not reformat the text.
void TFrameConclusionView::richEditTextSelectionChange() {
  const QTextEdit& edit = *ui->richEditText;
  // Weights above medium count as bold, so a demi-bold font from the font dialog also shows the
  // button pressed.
  ui->ActionBold->setChecked(
      selectionHas(edit, [](const QTextCharFormat& f) { return f.fontWeight() > QFont::Medium; }));
  ui->ActionItalic->setChecked(selectionHas(edit, [](const QTextCharFormat& f) { return f.fontItalic(); }));
  ui->ActionUnderline->setChecked(
      selectionHas(edit, [](const QTextCharFormat& f) { return f.fontUnderline(); }));
}

// Both conditions are needed because Qt can keep a current item that is not selected; the commands
// on the list act on the current item and must not touch one the user does not see marked.
bool TFrameConclusionView::hasSelectedItem() const {
  const QListWidgetItem* item = ui->listPredefinedText->currentItem();
  return item && item->isSelected();
}

void TFrameConclusionView::predefinedActionsUpdate() {
  const bool selected = hasSelectedItem();
  ui->ActionTextInsert->setEnabled(selected);
  ui->ActionTextEdit->setEnabled(selected);
  ui->ActionTextDelete->setEnabled(selected);
}

void TFrameConclusionView::loadPredefinedTexts() {
  ui->listPredefinedText->clear();
  const IniSettings settings(IniSettings::fileForKey(registryKey));
  const IniSettings::List list = settings.readList(settingsSection, kCount, kText, maxPredefinedTexts);
  for (const std::string& entry : list.texts) ui->listPredefinedText->addItem(QString::fromStdString(entry));
  // The reader reports that the count went beyond the limit. The note goes through the database
  // object, so it is left out when there is none.
  if (list.cut && ergoDatabase)
    ergoDatabase->noteOnce(
        i18n::N_("\"%s\" indica más de %s textos predefinidos; los demás se pasaron por alto."),
        {settings.file().string(), text::formatInt(maxPredefinedTexts)});
}

// Writes the whole list, since inserting or deleting shifts the numbers. After a delete that
// leaves four texts, the count is 4 and entries 0 to 3 are written; the loop does not touch entry
// 4, so the count is what marks the end.
void TFrameConclusionView::savePredefinedTexts() {
  IniSettings settings(IniSettings::fileForKey(registryKey));
  const int count = ui->listPredefinedText->count();
  settings.write(settingsSection, kCount, std::to_string(count));
  for (int i = 0; i < count; ++i)
    settings.write(settingsSection, kText + std::to_string(i),
                   ui->listPredefinedText->item(i)->text().toStdString());
}

// Appends the text as the last paragraph; an empty last paragraph takes it.
void TFrameConclusionView::ActionTextInsertExecute() {
  if (!hasSelectedItem()) return;
  QTextCursor cursor(ui->richEditText->document());
  // Groups the new paragraph and its text, so that one undo takes back both. The cursor is a
  // separate one, so the text goes to the end wherever the user's own cursor stands.
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::End);
  // A block's length includes its paragraph separator, so an empty paragraph has length 1 and is
  // filled in place. Anything longer gets a new paragraph after it.
  if (cursor.block().length() > 1) cursor.insertBlock();
  cursor.insertText(ui->listPredefinedText->currentItem()->text());
  cursor.endEditBlock();
}

void TFrameConclusionView::listPredefinedTextDblClick() {
  ActionTextInsertExecute();
}

void TFrameConclusionView::ActionTextNewExecute() {
  bool ok = false;
  const QString entry = QInputDialog::getText(this, QString(), qs(i18n::_("Nuevo texto predefinido")),
                                              QLineEdit::Normal, QString(), &ok);
  // Cancelling and confirming an empty line both leave the list and the settings file as they
  // were.
  if (!ok || entry.isEmpty()) return;
  ui->listPredefinedText->addItem(entry);
  savePredefinedTexts();
}

void TFrameConclusionView::ActionTextEditExecute() {
  if (!hasSelectedItem()) return;
  QListWidgetItem* item = ui->listPredefinedText->currentItem();
  bool ok = false;
  const QString entry = QInputDialog::getText(this, QString(), qs(i18n::_("Modificar texto predefinido")),
                                              QLineEdit::Normal, item->text(), &ok);
  // On cancel neither the item nor the file is touched; otherwise the item keeps its place, and so
  // its number in the file.
  if (!ok) return;
  item->setText(entry);
  savePredefinedTexts();
}

// Nothing stays selected, so that a second delete removes nothing by accident.
void TFrameConclusionView::ActionTextDeleteExecute() {
  if (!hasSelectedItem()) return;
  // takeItem removes the item from the list and hands over its ownership, so it has to be deleted
  // here.
  delete ui->listPredefinedText->takeItem(ui->listPredefinedText->currentRow());
  // Qt may make a neighbour current after the removal, so the current row is reset as well as the
  // selection.
  ui->listPredefinedText->setCurrentRow(-1);
  ui->listPredefinedText->clearSelection();
  predefinedActionsUpdate();
  savePredefinedTexts();
}

// Takes the whole paragraph that holds the cursor, whatever part of it is selected. Trimming is
// used just to turn away blank paragraphs; the text is stored with its spaces.
void TFrameConclusionView::ActionAddToPredefinedExecute() {
  const QString line = ui->richEditText->textCursor().block().text();
  if (line.trimmed().isEmpty()) return;
  ui->listPredefinedText->addItem(line);
  savePredefinedTexts();
}
