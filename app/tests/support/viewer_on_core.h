// A viewer's model on a document the real core opened from a file the test
// wrote, with a signing server that cannot seal: where the save-flow tests
// on the core start. Call inside ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/edit_session/session_errors.h"
#include "core/viewer/viewer_state.h"
#include "fixtures/pdf_fixtures.h"
#include "support/await.h"
#include "support/real_core_document.h"

namespace folvane::app::test {

inline const QString kSealServerDown = QStringLiteral("De Kestrow-server is niet bereikbaar.");

// Writes `recipe` as `name` into `dir`, opens it and attaches it to a new
// viewer; the viewer's notices are appended to `notices`, its recent-file
// entries go to `addRecent`.
inline void openViewerOnCore(const QTemporaryDir& dir, const QString& name, const folvane::test::PdfRecipe& recipe,
                             std::shared_ptr<PdfDocument>& doc, std::unique_ptr<ViewerState>& viewer,
                             QStringList& notices, std::function<void(const RecentFile&)> addRecent) {
  const bridge::Bytes bytes = folvane::test::make_pdf(recipe);
  doc = folvane::test::openWritten(
      dir, name, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  ASSERT_TRUE(doc);
  EditSession::Services services = EditSession::Services::standard();
  services.serverSeal = [](const QByteArray&, const QString&, int) {
    return failedWith<QByteArray>(SealException(kSealServerDown));
  };
  viewer = std::make_unique<ViewerState>();
  ViewerDocumentLink link;
  link.pages = pageSizesFrom(doc->pageSizes());
  link.name = doc->name();
  viewer->setDocument(std::move(link), false, doc.get(), services);
  QObject::connect(viewer.get(), &ViewerState::notice, [&notices](const QString& t) { notices.append(t); });
  ViewerFlows::Services fs = ViewerFlows::Services::standard();
  fs.addRecent = std::move(addRecent);
  viewer->flows()->setServices(fs);
}

}  // namespace folvane::app::test
