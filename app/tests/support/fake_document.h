// An open document over the stand-in core: its pages, PDF/A part, lock
// level and signature state are what the test asks for; the core's other
// answers are left to the test.
#pragma once

#include <QSizeF>
#include <memory>
#include <optional>
#include <string>

#include "core/document/pdf_document.h"
#include "support/fake_core.h"
#include "support/qt_app.h"

namespace folvane::test {

struct FakeDocumentRecipe {
  std::uint32_t handle = 7;
  QList<QSizeF> pages = {QSizeF(595, 842)};
  std::optional<std::string> pdfa;  // e.g. "PDF/A-2b"
  app::PdfLock lock = app::PdfLock::none;
  app::PdfSignatureState signatures;
  std::optional<QString> password;  // the one the document is opened with
};

// Opens the recipe's document through PdfDocument::openFile; the fake core
// keeps answering lock level and signature state from the recipe.
inline std::shared_ptr<app::PdfDocument> openFakeDocument(const FakeDocumentRecipe& recipe,
                                                          const QString& path = QStringLiteral("/tmp/document.pdf")) {
  useFakeCore();
  app::PdfDocumentInfo info;
  info.handle = recipe.handle;
  info.pageCount = static_cast<std::uint32_t>(recipe.pages.size());
  for (const QSizeF& s : recipe.pages) {
    info.pages.push_back({static_cast<float>(s.width()), static_cast<float>(s.height())});
  }
  info.pdfa = recipe.pdfa;
  FakeCore::get().syncAnswer = [recipe](int id, const Bytes&) -> std::optional<Bytes> {
    if (id == 28) return okFrame(recipe.lock);
    if (id == 58) return okFrame(recipe.signatures);
    return Bytes{0};
  };
  FakeCore::get().asyncAnswer = [info](int id, const Bytes&) -> std::optional<Bytes> {
    if (id == 29 || id == 33 || id == 34) return okFrame(info);
    return std::nullopt;
  };
  auto future = app::PdfDocument::openFile(path, recipe.password);
  if (!waitFor(future)) return nullptr;
  return future.result();
}

}  // namespace folvane::test
