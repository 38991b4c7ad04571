#pragma once
// What RtfParser reports of a document's body, in reading order. Font, colour and style
// tables, ignorable destinations and unknown control words are consumed by the parser
// and never reported. Each operation does nothing unless overridden.
#include <QString>

#include "RtfCharFormat.h"

class RtfHandler {
 public:
  virtual ~RtfHandler() = default;

  // A run of text in one format. Runs hold no tabs or paragraph ends; a line break
  // inside a paragraph (\line) is the character U+2028.
  virtual void text(const QString& run, const RtfCharFormat& format);
  // A tab (\tab or a tab byte) in the format in force.
  virtual void tab(const RtfCharFormat& format);
  // The end of a paragraph (\par), with the format of its paragraph mark. A last
  // paragraph without \par is not reported: it ends where the document ends.
  virtual void paragraphEnd(const RtfCharFormat& format);
  // A group of the body opens or closes; text before either has been reported. A group
  // is reported once it holds a body event, so destinations and empty groups are not.
  virtual void groupOpen();
  virtual void groupClose();
};
