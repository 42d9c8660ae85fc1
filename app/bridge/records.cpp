/*
 * Turns enum values into text of the form type name, dot, value name, by one switch per enum and a
 * shared helper that joins the parts.
 */
#include "bridge/records.h"

namespace folvane::app {
namespace {

QString text(const char* enumName, const char* valueName) {
  return QString::fromLatin1(enumName) + QLatin1Char('.') + QString::fromLatin1(valueName);
}

}  // namespace

QString enumText(PdfLock value) {
  switch (value) {
    case PdfLock::none: return text("PdfLock", "none");
    case PdfLock::signOnly: return text("PdfLock", "signOnly");
    case PdfLock::sealed: return text("PdfLock", "sealed");
  }
  // Reached by a value that matches no case, such as an integer cast to the enum; it gives
  // "PdfLock.?". The switch has no default, so compilers that check enum switches can warn when a
  // new value lacks a case.
  return text("PdfLock", "?");
}

QString enumText(PdfCompressLevel value) {
  switch (value) {
    case PdfCompressLevel::lossless: return text("PdfCompressLevel", "lossless");
    case PdfCompressLevel::standard: return text("PdfCompressLevel", "standard");
    case PdfCompressLevel::strong: return text("PdfCompressLevel", "strong");
  }
  return text("PdfCompressLevel", "?");
}

QString enumText(PdfFieldKind value) {
  switch (value) {
    case PdfFieldKind::checkbox: return text("PdfFieldKind", "checkbox");
    case PdfFieldKind::text: return text("PdfFieldKind", "text");
  }
  return text("PdfFieldKind", "?");
}

}  // namespace folvane::app
