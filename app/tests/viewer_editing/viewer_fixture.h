// A viewer on a fake document whose lock, PDF/A part and signatures the test
// chooses, with fake outside services: a permission switch, a clipboard, a
// selection core that answers when the test says so, and a signature list.
#pragma once

#include <QPromise>
#include <QSignalSpy>
#include <memory>

#include "core/viewer/viewer_state.h"
#include "support/fake_document.h"

namespace folvane::test {

// One selection request that the viewer has made and the test has not answered yet.
struct PendingSelection {
  int page;
  QPointF from, to;
  bool all;
  // Shared because a QPromise can only be moved, while the entries of a QList have to be copyable.
  std::shared_ptr<QPromise<app::PdfTextSelection>> promise;
  void answer(const std::string& text, std::vector<app::PdfNormRect> rects = {{0.1f, 0.1f, 0.5f, 0.05f}}) {
    app::PdfTextSelection s;
    s.text = text;
    s.rects = std::move(rects);
    // Start, result, finish is the order a promise needs, and it works once per request.
    promise->start();
    promise->addResult(s);
    promise->finish();
  }
};

// The services and the notice handler capture this, so the fixture must not be moved.
struct EditingViewer {
  explicit EditingViewer(FakeDocumentRecipe recipe = {}, int pages = 3) {
    // A recipe with one page is spread to the asked number of A4 pages; one that lists several
    // pages keeps them.
    if (recipe.pages.size() == 1 && pages > 1) recipe.pages = QList<QSizeF>(pages, QSizeF(595, 842));
    document = openFakeDocument(recipe);
    state = std::make_unique<app::ViewerState>();
    app::ViewerDocumentLink link;
    link.pages = app::pageSizesFrom(recipe.pages);
    link.name = QStringLiteral("offerte.pdf");
    state->setDocument(std::move(link), false, document.get());
    app::ViewerServices s;
    // Switching permitted off still leaves sendForSigning allowed.
    s.can = [this](app::Permission p) { return permitted || p == app::Permission::sendForSigning; };
    s.selectText = [this](quint32, int page, QPointF from, QPointF to, bool all) {
      auto promise = std::make_shared<QPromise<app::PdfTextSelection>>();
      requests.append({page, from, to, all, promise});
      return promise->future();
    };
    s.readClipboard = [this] { return clipboard; };
    s.writeClipboard = [this](const QString& t) { clipboard = t; };
    s.signatures = [this] { return signatures; };
    s.armSaved = [this](app::EditSession* session, const app::Signature& signature) {
      armedNames.append(signature.name);
      session->arm(app::ArmedSignature{signature});
      return app::readyFuture(true);
    };
    s.createNew = [this](app::EditSession*) { ++created; };
    s.documentFont = nullptr;
    state->setServices(s);
    QObject::connect(state.get(), &app::ViewerState::notice, [this](const QString& t) { toasts.append(t); });
    state->canvas()->onViewport(1000, 800);
  }
  app::EditSession& session() { return *state->session(); }

  // Declared before the state, which gets a raw pointer to it: members are destroyed in reverse
  // order, so the document outlives the state.
  std::shared_ptr<app::PdfDocument> document;
  std::unique_ptr<app::ViewerState> state;
  bool permitted = true;
  // Empty means that there is no text to read, which differs from an empty string.
  std::optional<QString> clipboard;
  QList<app::Signature> signatures;
  QStringList armedNames;
  int created = 0;
  QList<PendingSelection> requests;
  QStringList toasts;
};

}  // namespace folvane::test
