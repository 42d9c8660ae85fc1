// Every QML file of the program's interface, read as the source it is: a
// text element whose text is bound to a value (anything but a string
// literal, or a choice between literals) shows it as plain text. A Text or
// Label sets textFormat: Text.PlainText; a button, menu item, chip or
// delegate gets a plain contentItem (PlainButtonText); a tooltip with such a
// text is a PlainToolTip, never the attached ToolTip, whose label reads
// markup. Any value may one day carry a file's or a server's text.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace folvane::test {
namespace {

// One QML object: its type and the bindings written directly in it (not in
// the objects nested in it), by name, as written.
struct QmlObject {
  QString type;
  int line = 0;
  QList<QPair<QString, QString>> bindings;
  QString binding(const QString& name) const {
    for (const auto& [key, value] : bindings) {
      if (key == name) return value;
    }
    return {};
  }
  bool has(const QString& name) const {
    for (const auto& b : bindings) {
      if (b.first == name) return true;
    }
    return false;
  }
};

// Skips a string literal or comment starting at `i`; returns its end, or
// `i` when there is none.
qsizetype skipLiteral(const QString& src, qsizetype i) {
  const QChar c = src[i];
  if (c == u'"' || c == u'\'') {
    qsizetype j = i + 1;
    while (j < src.size() && src[j] != c && src[j] != u'\n') j += src[j] == u'\\' ? 2 : 1;
    return j + 1;
  }
  if (c == u'/' && i + 1 < src.size() && src[i + 1] == u'/') {
    const qsizetype end = src.indexOf(u'\n', i);
    return end < 0 ? src.size() : end;
  }
  if (c == u'/' && i + 1 < src.size() && src[i + 1] == u'*') {
    const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
    return end < 0 ? src.size() : end + 2;
  }
  return i;
}

// Whether a binding goes on past the line end before `next`: its line ends
// in an operator, or the next line starts with one.
bool continues(const QString& current, const QString& body, qsizetype next) {
  const QString done = current.trimmed();
  if (done.isEmpty() || !done.contains(u':')) return false;
  static const QString operators = QStringLiteral("?:+-*/&|=<>!,");
  if (operators.contains(done.back())) return true;
  while (next < body.size() && (body[next] == u' ' || body[next] == u'\t')) ++next;
  return next < body.size() && operators.contains(body[next]) && body.mid(next, 2) != QStringLiteral("//");
}

// The bindings of a block's own level, split at line ends and semicolons.
QList<QPair<QString, QString>> bindingsOf(const QString& body) {
  QList<QPair<QString, QString>> out;
  static const QRegularExpression binding(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_.]*)\\s*:\\s*(.*?)\\s*$"));
  QString current;
  int depth = 0;
  const auto flush = [&] {
    const QRegularExpressionMatch m = binding.match(current);
    if (m.hasMatch()) out.append({m.captured(1), m.captured(2)});
    current.clear();
  };
  for (qsizetype i = 0; i < body.size();) {
    const qsizetype end = skipLiteral(body, i);
    if (end != i) {
      if (depth == 0 && body[i] != u'/') current += body.mid(i, end - i);
      i = end;
      continue;
    }
    const QChar c = body[i++];
    if (c == u'{' || c == u'[' || c == u'(') ++depth;
    if (c == u'}' || c == u']' || c == u')') --depth;
    if (depth == 0 && (c == u';' || (c == u'\n' && !continues(current, body, i)))) {
      flush();
    } else if (c != u'\n') {
      current += c;
    } else {
      current += u' ';
    }
  }
  flush();
  return out;
}

// Every object "Type { … }" of a QML file, outermost last.
QList<QmlObject> objectsOf(const QString& src) {
  struct Open {
    QString type;
    qsizetype start;
    QString own;  // the text at this object's own level
  };
  QList<QmlObject> out;
  QList<Open> stack;
  static const QRegularExpression typeBefore(QStringLiteral("([A-Z][A-Za-z0-9_.]*)\\s*$"));
  for (qsizetype i = 0; i < src.size();) {
    const qsizetype end = skipLiteral(src, i);
    if (end != i) {
      if (!stack.isEmpty() && src[i] != u'/') stack.last().own += src.mid(i, end - i);
      i = end;
      continue;
    }
    const QChar c = src[i];
    if (c == u'{') {
      // An object when a type name stands right before the brace (and it is
      // not a binding's value of a JavaScript block).
      const qsizetype lineStart = src.lastIndexOf(u'\n', i) + 1;
      const QRegularExpressionMatch m = typeBefore.match(src.mid(lineStart, i - lineStart));
      stack.append({m.hasMatch() ? m.captured(1) : QString(), i, {}});
      if (stack.size() > 1) stack[stack.size() - 2].own += QStringLiteral("{}");
    } else if (c == u'}') {
      if (!stack.isEmpty()) {
        const Open done = stack.takeLast();
        if (!done.type.isEmpty()) {
          QmlObject object;
          object.type = done.type.section(u'.', -1);
          object.line = static_cast<int>(src.left(done.start).count(u'\n')) + 1;
          object.bindings = bindingsOf(done.own);
          out.append(object);
        }
      }
    } else if (!stack.isEmpty()) {
      stack.last().own += c;
    }
    ++i;
  }
  return out;
}

// The index of `ch` at the expression's top level, or -1.
qsizetype topLevel(const QString& expr, QChar ch) {
  int depth = 0;
  for (qsizetype i = 0; i < expr.size();) {
    const qsizetype end = skipLiteral(expr, i);
    if (end != i) {
      i = end;
      continue;
    }
    const QChar c = expr[i];
    if (c == u'(' || c == u'[' || c == u'{') ++depth;
    if (c == u')' || c == u']' || c == u'}') --depth;
    if (c == ch && depth == 0) return i;
    ++i;
  }
  return -1;
}

// A string literal, or a choice (a ? b : c) between such texts: nothing
// that a value could fill.
bool onlyLiterals(QString expr) {
  expr = expr.trimmed();
  while (expr.startsWith(u'(') && expr.endsWith(u')') && topLevel(expr.mid(1, expr.size() - 2), u')') < 0) {
    expr = expr.mid(1, expr.size() - 2).trimmed();
  }
  if (!expr.isEmpty() && (expr[0] == u'"' || expr[0] == u'\'') && skipLiteral(expr, 0) == expr.size()) return true;
  const qsizetype question = topLevel(expr, u'?');
  if (question < 0) return false;
  const QString rest = expr.mid(question + 1);
  const qsizetype colon = topLevel(rest, u':');
  return colon >= 0 && onlyLiterals(rest.left(colon)) && onlyLiterals(rest.mid(colon + 1));
}

const QStringList kTextTypes{"Text", "Label"};
const QStringList kButtonTypes{"Button",       "ToolButton",    "RoundButton",    "DelayButton", "MenuItem",
                               "MenuBarItem",  "TabButton",     "ItemDelegate",   "CheckBox",    "RadioButton",
                               "Switch",       "CheckDelegate", "RadioDelegate",  "SwitchDelegate",
                               "ToolTip"};

// The faults of one file: "line type: what is wrong".
QStringList faultsIn(const QString& src) {
  QStringList faults;
  for (const QmlObject& object : objectsOf(src)) {
    const QString at = QStringLiteral("%1 %2").arg(object.line).arg(object.type);
    if (object.has(QStringLiteral("text")) && !onlyLiterals(object.binding(QStringLiteral("text")))) {
      if (kTextTypes.contains(object.type) &&
          !object.binding(QStringLiteral("textFormat")).contains(QStringLiteral("Text.PlainText"))) {
        faults << at + QStringLiteral(": text without textFormat: Text.PlainText");
      }
      if (kButtonTypes.contains(object.type) && !object.has(QStringLiteral("contentItem"))) {
        faults << at + QStringLiteral(": text in the control's own label (give it a PlainButtonText)");
      }
    }
    if (object.has(QStringLiteral("ToolTip.text")) && !onlyLiterals(object.binding(QStringLiteral("ToolTip.text")))) {
      faults << at + QStringLiteral(": ToolTip.text bound to a value (use a PlainToolTip)");
    }
  }
  return faults;
}

TEST(QmlTextAudit, EveryTextBoundToAValueIsShownAsPlainText) {
  const QString root = QStringLiteral(FOLVANE_SOURCE_DIR "/app/ui");
  QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
  int filesRead = 0;
  QStringList faults;
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString src = QString::fromUtf8(file.readAll());
    ++filesRead;
    const QString where = path.mid(root.size() + 1);
    for (const QString& fault : faultsIn(src)) faults << where + u':' + fault;
  }
  EXPECT_GT(filesRead, 50) << "the interface's QML files were not found under " << root.toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The reader itself, on the forms the interface uses.
TEST(QmlTextAudit, TheReaderSeesEachFormOfBinding) {
  const struct {
    const char* qml;
    int faults;
  } cases[] = {
      {"Label { text: model.name }", 1},
      {"Label { text: model.name; textFormat: Text.PlainText }", 0},
      {"Label {\n  text: a ? \"x\" : \"y\"\n}", 0},
      {"Label {\n  text: a ? \"x\"\n        : b.name\n  color: \"red\"\n}", 1},
      {"Text { text: \"Pagina \" + n }", 1},
      {"Button { text: row.name }", 1},
      {"Button { text: row.name; contentItem: PlainButtonText {} }", 0},
      {"Item {\n  Label { text: \"vast\" }\n  ToolTip.text: row.tip\n}", 1},
      {"Item {\n  ToolTip.text: \"vast\"\n  Label { text: x; textFormat: Text.PlainText }\n}", 0},
      {"Column { // Label { text: x }\n Label { text: \"a // b\" } }", 0},
      {"Label {\n  text: ok ? \"Dat klopt niet.\"\n          : \"Voer het in.\"\n  wrapMode: Text.Wrap\n}", 0},
      {"PlainToolTip { text: row.tip }", 0},
  };
  for (const auto& c : cases) {
    const QStringList faults = faultsIn(QString::fromUtf8(c.qml));
    EXPECT_EQ(faults.size(), c.faults) << c.qml << "\n" << faults.join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace folvane::test
