#pragma once
// Stand-ins for services of the account, signature, font and update parts of
// the application, with the shape start-up needs, until those parts exist.
#include <QFuture>
#include <QString>

namespace folvane::app {

// Ends the unlock window of stored signatures; nothing is ever unlocked yet.
struct SignerAuthStandin {
  static void lock() {}
};

// Restores the stored sign-in; nobody can sign in yet.
struct KestrowAuthStandin {
  static void restore() {}
};

// The user font folder "fonts" in the application data folder, created on
// first use (not yet handed to the core).
struct FontServiceStandin {
  static QFuture<QString> dir();
};

// The update service: not configured, so starting it does nothing.
struct AppUpdatesStandin {
  static void start() {}
};

}  // namespace folvane::app
