// A session over the stand-in core whose comment listing the test sets, and
// the account gate and comment dialog played by the test.
#pragma once

#include <QElapsedTimer>

#include "core/comments/comment_screens.h"
#include "core/shell/local_profile.h"
#include "edit_session_saving/fake_engine.h"
#include "support/await.h"
#include "support/settings_sandbox.h"

namespace folvane::app::test {

// Every record gets the same rectangle, so tests can tell comments apart only by index, text and
// the optional fields. Fields left out stay absent, which differs from an empty string.
inline PdfComment record(quint32 index, const char* text, std::optional<std::string> author, bool isNote,
                         std::optional<std::string> name = std::nullopt,
                         std::optional<std::string> inReplyTo = std::nullopt,
                         std::optional<std::string> state = std::nullopt) {
  PdfComment c;
  c.index = index;
  c.rect = {0.5f, 0.5f, 0.1f, 0.1f};
  c.text = text;
  c.author = std::move(author);
  c.isNote = isNote;
  c.name = std::move(name);
  c.inReplyTo = std::move(inReplyTo);
  c.state = std::move(state);
  return c;
}

class CommentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalProfile::setName(QStringLiteral("Anna"));
    s = std::make_unique<SavingSession>();
    // The listing is read when the request arrives, so a test can change it between two calls. The
    // counter shows how often it was fetched.
    s->engine.handlers[27] = [this](const Bytes&) -> std::optional<Bytes> {
      ++listings;
      return okFrame(bridge::List<PdfComment>(listing.begin(), listing.end()));
    };
    screens.ensure = [this](QObject*) {
      ++gates;
      return succeeded(grant);
    };
    screens.dialog = [this](QObject*, const std::optional<DocComment>& comment, bool readOnly) {
      // Recorded before the answer is made, so dialogAnswer can already look at the dialog it
      // answers. Without a dialogAnswer the dialog ends with no action.
      dialogs.append({comment, readOnly});
      return dialogAnswer ? dialogAnswer() : succeeded(std::optional<CommentAction>());
    };
    screens.canComment = [] { return true; };
  }
  void TearDown() override {
    // The handler uses members declared after the session, which would be destroyed before it.
    // Ending the session here keeps it from outliving them.
    s.reset();
    LocalProfile::setName(std::nullopt);
  }
  EditSession& session() { return *s->session; }

  struct Shown {
    std::optional<DocComment> comment;
    bool readOnly;
  };
  // Declared first, so it is destroyed last, after the session and the screens.
  SettingsSandbox sandbox;
  std::unique_ptr<SavingSession> s;
  std::vector<PdfComment> listing;
  int listings = 0;
  int gates = 0;
  bool grant = true;
  QList<Shown> dialogs;
  std::function<QFuture<std::optional<CommentAction>>()> dialogAnswer;
  CommentScreens screens;
};

// Reads the (page, index, x, y) a move or add call carried.
struct CornerCall {
  float x;
  float y;
};

// Three integers precede the corner in a move call, one more than in an add call. Each read
// advances the reader, so the skipped values must be read in order too.
inline CornerCall moveCorner(const Bytes& m) {
  bridge::WireReader r(m.data(), m.size());
  r.scalar<std::uint32_t>();
  r.scalar<std::uint32_t>();
  r.scalar<std::uint32_t>();
  const float x = r.scalar<float>();
  return {x, r.scalar<float>()};
}

inline CornerCall addCorner(const Bytes& m) {
  bridge::WireReader r(m.data(), m.size());
  r.scalar<std::uint32_t>();
  r.scalar<std::uint32_t>();
  const float x = r.scalar<float>();
  return {x, r.scalar<float>()};
}

}  // namespace folvane::app::test
