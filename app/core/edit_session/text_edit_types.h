// The records of in-place text editing that the session keeps: the block
// being edited, the overlay of a just-edited block, and the undo record of
// one in-place edit.
#pragma once

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

#include "bridge/records.h"

namespace folvane::app {

struct TextTarget {
  int page = 0;
  PdfTextBlock block;
};

// Stands for an edited block until the page picture shows the edit.
struct PendingText {
  PdfTextItem item;
  QString text;
  bool multiLine = false;
  // The font that replaced the block's own for the edit, when one did.
  std::optional<PdfFallbackFont> fallback;
};

struct TextChange {
  int page = 0;
  QList<quint32> objectIds;
  QStringList texts;
  QString oldText;  // the block's former lines joined with "\n"
  PdfTextItem item;
  PdfLineLayout layout;  // the former line layout
  std::optional<PdfFallbackFont> fallback;
  QDateTime at;
  // The edit's objects together in the first text answer after the edit
  // (empty until that answer came): where undo looks for them again.
  QRectF area;
  quint64 serial = 0;  // tells records apart
};

// The text style that most of a document's text shows.
struct DocumentTextStyle {
  PdfTextItem item;
  double size = 0;  // rounded to half points

  // By the count of visible characters per font and size (size at least 4
  // points); the first key met wins a tie. None without such text.
  static std::optional<DocumentTextStyle> dominant(const QList<PdfTextItem>& items);
};

// A text selection in the box or block being typed in.
struct TypingSelection {
  int start = -1;
  int end = -1;
  friend bool operator==(const TypingSelection& a, const TypingSelection& b) {
    return a.start == b.start && a.end == b.end;
  }
};

}  // namespace folvane::app
