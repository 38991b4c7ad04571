#pragma once
// Helpers of the conclusion view tests: the view's parts by name, answers to the modal
// dialogs its commands open, and the formatted runs of a document.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TFrameConclusionView.h"

inline QTextEdit* editorOf(TFrameConclusionView& view) {
  return view.findChild<QTextEdit*>("richEditText");
}

inline QAction* actionOf(TFrameConclusionView& view, const char* name) {
  return view.findChild<QAction*>(name);
}

// Types the text as key presses carrying each character, accented ones included.
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
  }
}

// Answers the next modal dialog of type Dialog once it is shown.
template <class Dialog>
void whenModal(std::function<void(Dialog&)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    answer(*dialog);
  });
  timer->start();
}

// One fragment of text with what the editor shows of its format.
struct TextRun {
  int paragraph = 0;
  std::string text = {};
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string color = {};  // "#rrggbb", empty for the automatic colour
  std::string family = {};
  double points = 0;

  bool operator==(const TextRun&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const TextRun& run) {
    return out << "{" << run.paragraph << " \"" << run.text << "\"" << (run.bold ? " bold" : "")
               << (run.italic ? " italic" : "") << (run.underline ? " underline" : "") << " " << run.color
               << " " << run.family << " " << run.points << "}";
  }
};

// Family and size fall back to the document's default font, as the editor shows them.
inline TextRun runOf(const QTextDocument& document, int paragraph, const QString& text,
                     const QTextCharFormat& format) {
  TextRun run;
  run.paragraph = paragraph;
  run.text = text.toStdString();
  run.bold = format.fontWeight() > QFont::Medium;
  run.italic = format.fontItalic();
  run.underline = format.fontUnderline();
  if (format.hasProperty(QTextFormat::ForegroundBrush))
    run.color = format.foreground().color().name().toStdString();
  const QStringList families = format.fontFamilies().toStringList();
  run.family = (families.isEmpty() ? document.defaultFont().family() : families.first()).toStdString();
  run.points = format.fontPointSize() > 0 ? format.fontPointSize() : document.defaultFont().pointSizeF();
  return run;
}

inline std::vector<TextRun> runsOf(const QTextDocument& document) {
  std::vector<TextRun> runs;
  int paragraph = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++paragraph)
    for (auto it = block.begin(); !it.atEnd(); ++it)
      runs.push_back(runOf(document, paragraph, it.fragment().text(), it.fragment().charFormat()));
  return runs;
}

// The format of the first occurrence of the text, taken from its first character.
inline TextRun runAt(const QTextDocument& document, const QString& text) {
  const QTextCursor found = document.find(text);
  if (found.isNull()) return TextRun{-1, "not found: " + text.toStdString()};
  QTextCursor first(const_cast<QTextDocument*>(&document));
  first.setPosition(found.selectionStart() + 1);
  return runOf(document, found.blockNumber(), text, first.charFormat());
}
