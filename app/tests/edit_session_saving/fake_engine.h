// A session on a document of the stand-in core whose asynchronous calls are
// answered per function id by the test: a handler answers with a frame, or
// leaves the call waiting (nullopt) for the test to answer later. Calls
// without a handler succeed with no value. Every call is recorded.
#pragma once

#include <gtest/gtest.h>

#include <QMap>
#include <functional>
#include <memory>

#include "core/edit_session/edit_session.h"
#include "support/fake_document.h"

namespace folvane::app::test {

using folvane::test::Bytes;
using folvane::test::FakeCore;
using folvane::test::FakeDocumentRecipe;
using folvane::test::okFrame;
using folvane::test::textFrame;

using Handler = std::function<std::optional<Bytes>(const Bytes& message)>;

struct FakeEngine {
  QMap<int, Handler> handlers;
  std::vector<std::int64_t> waiting;  // ports of calls left unanswered
  std::vector<int> waitingIds;

  // Routes the fake core's asynchronous calls here (after the document was opened).
  void install() {
    FakeCore::get().asyncAnswer = [this](int id, const Bytes& message) -> std::optional<Bytes> {
      // A redaction answers how many attached files went.
      if (!handlers.contains(id)) return id == 39 ? okFrame(quint32{0}) : okFrame();
      auto frame = handlers[id](message);
      if (!frame) {
        waiting.push_back(FakeCore::get().last().port);
        waitingIds.push_back(id);
      }
      return frame;
    };
  }
  // Ids of the calls made since the document was opened, in order.
  static std::vector<int> ids(std::size_t from = 0) {
    std::vector<int> out;
    const auto& d = FakeCore::get().dispatches;
    for (std::size_t i = from; i < d.size(); ++i) out.push_back(d[i].id);
    return out;
  }
  static int count(int id) {
    int n = 0;
    for (const auto& d : FakeCore::get().dispatches) n += d.id == id ? 1 : 0;
    return n;
  }
  static const Bytes& lastMessage(int id) {
    const auto& d = FakeCore::get().dispatches;
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
      if (it->id == id) return it->message;
    }
    static const Bytes none;
    return none;
  }
  // Answers the oldest waiting call.
  bool answerWaiting(const Bytes& frame) {
    if (waiting.empty()) return false;
    const auto port = waiting.front();
    waiting.erase(waiting.begin());
    waitingIds.erase(waitingIds.begin());
    return FakeCore::reply(port, frame);
  }
};

inline Bytes failFrame(const char* text) { return textFrame(1, text); }

// The copy the stand-in core opens from saved bytes (id 33): handle 91.
constexpr std::uint32_t kCopy = 91;

inline PdfDocumentInfo copyInfo() {
  PdfDocumentInfo info;
  info.handle = kCopy;
  info.pageCount = 1;
  info.pages.push_back({595, 842});
  return info;
}

// Saved bytes open again as the copy.
inline void answerCopy(FakeEngine& engine) {
  engine.handlers[47] = [](const Bytes&) { return okFrame(std::vector<std::uint8_t>{'%', 'P', 'D', 'F'}); };
  engine.handlers[33] = [](const Bytes&) { return okFrame(copyInfo()); };
}

// The document's file read back after a failed save in place (id 34):
// handle 92.
constexpr std::uint32_t kReadBack = 92;

inline PdfDocumentInfo readBackInfo() {
  PdfDocumentInfo info = copyInfo();
  info.handle = kReadBack;
  return info;
}

// A session whose document has a path and the given pages; the engine routes
// the calls after opening. Saved bytes open again as the copy, the file as
// the read-back document.
struct SavingSession {
  explicit SavingSession(const FakeDocumentRecipe& recipe = {}, bool changed = false,
                         EditSession::Services services = EditSession::Services::standard())
      : doc(folvane::test::openFakeDocument(recipe)) {
    // Saves as bytes answer a few bytes unless a test says otherwise.
    for (int id : {47, 48}) {
      engine.handlers[id] = [](const Bytes&) { return okFrame(std::vector<std::uint8_t>{'%', 'P', 'D', 'F'}); };
    }
    answerCopy(engine);
    engine.handlers[34] = [](const Bytes&) { return okFrame(readBackInfo()); };
    engine.install();
    opened = FakeCore::get().dispatches.size();
    session = std::make_unique<EditSession>(doc.get(), changed, nullptr, std::move(services));
  }
  std::vector<int> calls() const { return FakeEngine::ids(opened); }

  std::shared_ptr<PdfDocument> doc;
  FakeEngine engine;
  std::size_t opened = 0;
  std::unique_ptr<EditSession> session;
};

}  // namespace folvane::app::test
