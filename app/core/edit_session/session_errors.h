// The failures of the editing session besides the lock refusal: each has its
// own type and carries the Dutch text the viewer shows.
#pragma once

#include "core/async/user_error.h"

namespace folvane::app {

// Said after a failed save when another program changed the document's
// file meanwhile: the open document was not read back from it.
inline const QString kChangedElsewhere = QStringLiteral(
    "Het bestand is intussen door een ander programma gewijzigd; het document blijft hier open zoals het was, "
    "met je wijzigingen.");

// A save that wrote nothing: another program changed or replaced the
// document's file since the document read it (or last wrote it).
class FileChangedElsewhereError : public UserError {
 public:
  FileChangedElsewhereError()
      : UserError(QStringLiteral("Het bestand is intussen door een ander programma gewijzigd.")) {}
  void raise() const override { throw *this; }
  FileChangedElsewhereError* clone() const override { return new FileChangedElsewhereError(*this); }
};

// The server's sealed copy was not acceptable.
class SealException : public UserError {
 public:
  explicit SealException(QString message) : UserError(std::move(message)) {}
  QString message() const { return text(); }
  void raise() const override { throw *this; }
  SealException* clone() const override { return new SealException(*this); }
};

// An in-place edit whose font lacks characters of the new text: the
// block's font (whether the PDF holds it whole, as a subset, or not at all)
// and the new text, and the standard face of the font's kind ("times",
// "courier", "helvetica"; empty: the family's name decides).
class MissingFontException : public UserError {
 public:
  MissingFontException(QString baseFont, QString family, bool bold, bool italic, bool embedded = true,
                       bool subset = true, QString text = {}, QString builtin = {})
      : UserError(QStringLiteral("Lettertype ") + family + QStringLiteral(" mist tekens")),
        baseFont_(std::move(baseFont)), family_(std::move(family)), bold_(bold), italic_(italic),
        embedded_(embedded), subset_(subset), text_(std::move(text)), builtin_(std::move(builtin)) {}
  QString baseFont() const { return baseFont_; }
  QString family() const { return family_; }
  bool bold() const { return bold_; }
  bool italic() const { return italic_; }
  bool embedded() const { return embedded_; }
  bool subset() const { return subset_; }
  QString newText() const { return text_; }
  QString builtin() const { return builtin_; }
  void raise() const override { throw *this; }
  MissingFontException* clone() const override { return new MissingFontException(*this); }

 private:
  QString baseFont_;
  QString family_;
  bool bold_;
  bool italic_;
  bool embedded_;
  bool subset_;
  QString text_;
  QString builtin_;
};

// An operation asked in a state that does not allow it (no file location,
// a save already running, no text being edited).
class SessionStateError : public UserError {
 public:
  explicit SessionStateError(QString text) : UserError(std::move(text)) {}
  void raise() const override { throw *this; }
  SessionStateError* clone() const override { return new SessionStateError(*this); }
};

// An argument that does not fit the document.
class SessionArgumentError : public UserError {
 public:
  explicit SessionArgumentError(QString text) : UserError(std::move(text)) {}
  void raise() const override { throw *this; }
  SessionArgumentError* clone() const override { return new SessionArgumentError(*this); }
};

}  // namespace folvane::app
