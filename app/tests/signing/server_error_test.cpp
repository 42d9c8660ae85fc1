// The texts of answers with an unexpected status.
#include <gtest/gtest.h>

#include "core/signing/server_error.h"

namespace folvane::app {
namespace {

TEST(ServerError, ProblemDetailsAndStatusTexts) {
  // The parts are read in the order title, detail, errors, and reading stops at the first value of
  // the wrong kind while keeping what it had. So a numeric detail leaves the title without the
  // errors, and "b":"y" keeps x but loses z. A string detail replaces the title. The errors keep
  // the order of the body, zeta before alfa. If no text is left, or the body is not a valid
  // object, a general text with the status follows.
  const struct {
    int status;
    QByteArray body;
    const char* message;
  } cases[] = {
      {400, R"({"title":"Ongeldig verzoek","errors":{"zeta":["Eén","Twee"],"alfa":["Drie"]}})",
       "Ongeldig verzoek Eén Twee Drie"},
      {400, R"({"title":"T","detail":"D","errors":{"a":["x"]}})", "D x"},
      {400, R"({"title":"T","detail":5,"errors":{"a":["x"]}})", "T"},
      {400, R"({"title":7,"detail":"D"})", "De server weigerde het verzoek (400)."},
      {400, R"({"title":"T","errors":{"a":["x"],"b":"y","c":["z"]}})", "T x"},
      {400, R"({"errors":{"a":[1,true]}})", "1 true"},
      {400, R"(["x"])", "De server weigerde het verzoek (400)."},
      {400, "{\"title\":\"\xff\"}", "De server weigerde het verzoek (400)."},
      {409, "", "Dit verzoek is al verwerkt of kan in deze status niet worden gewijzigd."},
      {500, "Internal Server Error", "Fout op de server (500). Probeer het later opnieuw."},
      {401, "", "Niet aangemeld bij de Kestrow-server. Meld je opnieuw aan."},
      {403, "", "Je hebt geen toegang tot dit ondertekenverzoek."},
      {404, "{}", "Ondertekenverzoek niet gevonden."},
      {413, "", "Het document is te groot voor de server."},
      {429, "", "Te veel verzoeken; probeer het zo opnieuw."},
      {302, "", "De server weigerde het verzoek (302)."},
      {503, "<html>", "Fout op de server (503). Probeer het later opnieuw."},
  };
  for (const auto& c : cases) {
    const SigningApiException e = serverError(c.status, c.body);
    // The expected texts are UTF-8 in the source, and accents such as in "Eén" must come through
    // intact.
    EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.body.toStdString();
    EXPECT_EQ(e.statusCode(), c.status);
  }
}

}  // namespace
}  // namespace folvane::app
