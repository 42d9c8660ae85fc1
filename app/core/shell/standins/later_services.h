#pragma once
// Stand-ins for services of the account, signature, font and update parts of
// the application, with the shape start-up needs, until those parts exist.
#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QList>
#include <QString>
#include <optional>

#include "bridge/records.h"
#include "core/edit_session/text_style.h"

namespace folvane::app {

// Ends the unlock window of stored signatures; nothing is ever unlocked yet.
struct SignerAuthStandin {
  static void lock() {}
};

// Restores the stored sign-in; nobody can sign in yet, so there is no
// account and no access token.
struct KestrowAuthStandin {
  static void restore() {}
  static bool hasAccount() { return false; }
  static QFuture<std::optional<QString>> accessToken();
};

// The account gate for sending documents for signing: without sign-in the
// user cannot get the permission, so the gate answers no.
struct AccountGateStandin {
  static QFuture<bool> ensureSendForSigning(QObject* context);
};

// The user font folder "fonts" in the application data folder, created on
// first use (not yet handed to the core).
// Finds no font files yet: "Helvetica" is the built-in face, other families
// are not found, and a document's font is shown as its closest standard face.
struct FontServiceStandin {
  static QFuture<QString> dir();
  static QFuture<std::optional<TextFont>> textFont(const QString& family, bool bold, bool italic);
  static QFuture<TextFont> documentFont(const PdfTextItem& item);
  // "courier", "times" or "helvetica": the standard face closest to a family.
  static QString builtinFor(const QString& name);
};

// The update service: not configured, so starting it does nothing.
struct AppUpdatesStandin {
  static void start() {}
};

}  // namespace folvane::app
