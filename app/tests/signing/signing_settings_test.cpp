// The pinned server address: what counts as the built-in server, and what
// loading the settings removes.
#include <gtest/gtest.h>

#include "core/settings/settings_store.h"
#include "core/signing/signing_api.h"
#include "core/signing/signing_settings.h"
#include "support/settings_sandbox.h"
#include "support/test_services.h"

namespace folvane::app {
namespace {

class PinnedServer : public ::testing::Test {
 protected:
  test::SettingsSandbox sandbox;
  std::optional<test::TestServicesFile> services{
      std::in_place, QMap<QString, QString>{{"signingServer", "https://sign.voorbeeld.nl"}}, false};
};

TEST_F(PinnedServer, StoredAddresses) {
  const struct {
    const char* stored;
    bool trusted;
  } cases[] = {
      {"https://sign.voorbeeld.nl", true},
      {"https://sign.voorbeeld.nl/", true},
      {"https://sign.voorbeeld.nl///", true},
      {"  https://sign.voorbeeld.nl  ", true},
      {"https://SIGN.voorbeeld.nl", true},
      {"https://sign.voorbeeld.nl:443", true},
      {"http://sign.voorbeeld.nl", false},
      {"https://sign.voorbeeld.nl:8443", false},
      {"https://sign.voorbeeld.nl/pad", false},
      {"https://sign.voorbeeld.nl/?a=b", false},
      {"https://sign.voorbeeld.nl/#deel", false},
      {"https://jan:geheim@sign.voorbeeld.nl", false},
      {"https://ander.voorbeeld.nl", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const QString stored = QString::fromLatin1(c.stored);
    ASSERT_TRUE(SettingsStore::write(QStringLiteral("kestrow.serverUrl"), stored));
    ASSERT_TRUE(SettingsStore::write(QStringLiteral("kestrow.token"), QStringLiteral("oud-token")));
    EXPECT_EQ(SigningSettings::trusted(stored), c.trusted) << c.stored;
    const SigningSettings settings = SigningSettings::load();
    EXPECT_EQ(settings.token, QString());
    EXPECT_FALSE(SettingsStore::read(QStringLiteral("kestrow.token"))) << c.stored;
    if (c.trusted) {
      EXPECT_EQ(settings.serverUrl, stored);
      EXPECT_EQ(SettingsStore::read(QStringLiteral("kestrow.serverUrl")), stored);
    } else {
      EXPECT_EQ(settings.serverUrl, QStringLiteral("https://sign.voorbeeld.nl")) << c.stored;
      EXPECT_FALSE(SettingsStore::read(QStringLiteral("kestrow.serverUrl"))) << c.stored;
    }
  }
}

TEST_F(PinnedServer, NothingStoredGivesTheBuiltInAddress) {
  EXPECT_EQ(SigningSettings::load().serverUrl, QStringLiteral("https://sign.voorbeeld.nl"));
  services.emplace(QMap<QString, QString>{}, false);
  const SigningSettings none = SigningSettings::load();
  EXPECT_FALSE(none.hasServer());
  // Without a built-in address nothing is trusted.
  EXPECT_FALSE(SigningSettings::trusted(QStringLiteral("https://sign.voorbeeld.nl")));
}

TEST_F(PinnedServer, ClientRefusals) {
  const struct {
    const char* address;
    const char* message;
  } cases[] = {
      {"", "Geen geldig serveradres."},
      {"geen adres", "Geen geldig serveradres."},
      {"https://", "Geen geldig serveradres."},
      {"https://sign.voorbeeld.nl?x=1", "Geen geldig serveradres."},
      {"http://sign.voorbeeld.nl", "Gebruik het vertrouwde serveradres uit deze versie van Folvane."},
      {"https://sign.voorbeeld.nl/api", "Gebruik het vertrouwde serveradres uit deze versie van Folvane."},
  };
  for (const auto& c : cases) {
    try {
      SigningSettings{QString::fromLatin1(c.address), QStringLiteral("t")}.api();
      ADD_FAILURE() << c.address;
    } catch (const SigningApiException& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.address;
      EXPECT_FALSE(e.statusCode());
    }
  }
  EXPECT_NE((SigningSettings{QStringLiteral(" https://sign.voorbeeld.nl/ "), QString()}.api()), nullptr);
}

TEST_F(PinnedServer, SaveStoresTheTrimmedAddress) {
  ASSERT_TRUE((SigningSettings{QStringLiteral("  https://sign.voorbeeld.nl/ "), QString()}.save()));
  EXPECT_EQ(SettingsStore::read(QStringLiteral("kestrow.serverUrl")), QStringLiteral("https://sign.voorbeeld.nl/"));
}

}  // namespace
}  // namespace folvane::app
