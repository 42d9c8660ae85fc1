// The records of in-place text editing that the session keeps: the block
// being edited, the overlay of a just-edited block, and the undo record of
// one in-place edit.
#pragma once

#include <QDateTime>
#include <QList>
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
