// Sign-in: from the browser's hit on the loopback listener to the signed-in
// notification (token request, reading the tokens, the encrypted write of the
// record), against one token POST to the same fake identity server in the
// same run. Prints the medians and their ratio (goal: at most 2).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/account/kestrow_auth.h"
#include "core/secure_store/secure_store.h"
#include "support/fake_identity_server.h"
#include "support/qt_app.h"
#include "support/test_services.h"

using namespace folvane::app;

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
  test::FakeIdentityServer idp;
  if (!test::TestCertificates::shared().ok() || !idp.listen()) {
    std::fprintf(stderr, "fake identity server did not start\n");
    return 1;
  }
  test::TestServicesFile services(idp.services());
  QTemporaryDir data;
  SecureStore store([&] { return data.path(); }, KeyringAccess::none());

  std::vector<double> signIns, posts;
  for (int round = 0; round < rounds + 2; ++round) {
    KestrowAuth auth(AuthConfig::current(), SecureTokenStore(store));
    auth.transport().setBrowserOpener([&](const QUrl& address) { return idp.openInBrowser(address); });
    QElapsedTimer clock;
    qint64 hitAt = -1, signedInAt = -1;
    const auto result = auth.signIn();
    QObject::connect(auth.transport().listener(), &LoopbackListener::hit, [&] { hitAt = clock.nsecsElapsed(); });
    QObject::connect(&auth, &KestrowAuth::changed, [&] {
      if (auth.signedIn() && signedInAt < 0) signedInAt = clock.nsecsElapsed();
    });
    clock.start();
    if (!folvane::test::waitFor(result, 20000) || result.result() != SignInResult::ok || hitAt < 0) {
      std::fprintf(stderr, "sign-in %d failed\n", round);
      return 1;
    }
    // One token POST of the same kind of request, on the same fake.
    const FormFields form = {{"client_id", test::FakeIdentityServer::clientId()},
                             {"grant_type", "refresh_token"},
                             {"refresh_token", idp.issuedRefreshTokens().last()},
                             {"scope", test::FakeIdentityServer::scope()}};
    QElapsedTimer post;
    post.start();
    const auto answer = auth.transport().token(auth.config().tokenUrl(), form);
    if (!folvane::test::waitFor(answer, 20000) || answer.resultCount() == 0) {
      std::fprintf(stderr, "token POST %d failed\n", round);
      return 1;
    }
    const double postMs = post.nsecsElapsed() / 1e6;
    if (round < 2) continue;  // warm-up
    signIns.push_back((signedInAt - hitAt) / 1e6);
    posts.push_back(postMs);
  }
  const double signIn = median(signIns), one = median(posts);
  std::printf("sign-in: listener hit to signed-in notification  median %.2f ms (%d rounds)\n", signIn, rounds);
  std::printf("one token POST to the same fake                  median %.2f ms\n", one);
  std::printf("ratio %.2f (goal <= 2)\n", one > 0 ? signIn / one : 0.0);
  return 0;
}
