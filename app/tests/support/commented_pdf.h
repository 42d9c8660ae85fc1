// A small commented PDF made with qpdf, and the annotations of a written
// file as qpdf's JSON shows them: for the tests that write comments with the
// real core and read the saved file back with an independent tool.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "support/core_checks.h"

namespace folvane::test {

// Two A4 pages, the second turned 90 degrees. Page 1 holds Anna's note
// "n1" saying `annasNote`, Bram's reply to it and a highlight with a comment.
inline QByteArray commentedPdf(const QString& annasNote = QStringLiteral("Klopt dit?")) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper pages(pdf);
  for (int rotate : {0, 90}) {
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q Q\n"));
    if (rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    pages.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFObjectHandle note = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (n1) /T (Anna) /M (D:20250101120000Z) >>"));
  note.replaceKey("/Contents", QPDFObjectHandle::newUnicodeString(annasNote.toStdString()));
  QPDFObjectHandle reply = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (folvane-re:1:n1) /T (Bram)"
      " /Contents (Ja) >>"));
  reply.replaceKey("/IRT", note);
  QPDFObjectHandle highlight = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Highlight /Rect [100 600 300 620] /QuadPoints [100 620 300 620 100 600 300 600]"
      " /NM (h1) /T (Anna) /Contents (Let hierop) >>"));
  QPDFObjectHandle annots = QPDFObjectHandle::newArray();
  annots.appendItem(note);
  annots.appendItem(reply);
  annots.appendItem(highlight);
  pages.getAllPages()[0].getObjectHandle().replaceKey("/Annots", annots);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

// The annotation dictionaries of the file, as qpdf's JSON (version 1) gives
// them: objects of their own and dictionaries inside a page's /Annots.
inline QList<QJsonObject> annotationsOf(const QString& path) {
  const QJsonObject json =
      QJsonDocument::fromJson(
          run(QStringLiteral("qpdf"), {QStringLiteral("--json=1"), QStringLiteral("--json-key=objects"), path}).toUtf8())
          .object();
  QList<QJsonObject> out;
  const QJsonObject objects = json.value(QStringLiteral("objects")).toObject();
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    const QJsonObject o = it.value().toObject();
    if (o.contains(QStringLiteral("/Subtype")) && o.contains(QStringLiteral("/Rect"))) out.append(o);
    // An annotation may also stand directly in its page's /Annots.
    for (const QJsonValue& entry : o.value(QStringLiteral("/Annots")).toArray()) {
      if (entry.isObject()) out.append(entry.toObject());
    }
  }
  return out;
}

// A string value of an annotation (qpdf marks Unicode strings "u:" in its
// newer JSON; the older form gives the text itself).
inline QString annotationText(const QJsonObject& a, const char* key) {
  QString v = a.value(QLatin1String(key)).toString();
  if (v.startsWith(QStringLiteral("u:"))) v = v.mid(2);
  return v;
}

// The annotations as one readable line each, for failure messages.
inline QString describeAnnotations(const QList<QJsonObject>& annotations) {
  QString seen;
  for (const QJsonObject& a : annotations) seen += QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)) + u'\n';
  return seen;
}

// Whether `rect` (a /Rect in user space of a 595 x 842 page turned 90
// degrees) holds `shown`, a point of the page as shown, one pixel per point:
// a point (X, Y) of the page shows at (Y, X).
inline bool turnedRectHolds(const QList<double>& rect, QPointF shown) {
  if (rect.size() != 4) return false;
  const double left = std::min(rect[1], rect[3]), right = std::max(rect[1], rect[3]);
  const double top = std::min(rect[0], rect[2]), bottom = std::max(rect[0], rect[2]);
  return left <= shown.x() && shown.x() <= right && top <= shown.y() && shown.y() <= bottom;
}

}  // namespace folvane::test
