// The built host, run as a browser runs it, over one table of messages:
// framing, request bodies, the checks of a path and the desktop program.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "host_process.h"

namespace folvane::browser_link::testing {
namespace {

// Each run uses a copy of the host in its own folder: the built one has the
// real desktop program beside it.
class LinkHostTest : public ::testing::Test {
 protected:
  void SetUp() override { host_ = folder_.copyProgram(builtHost(), "FolvaneBrowser"); }

  std::string openRequest(const std::string& path) const {
    return nlohmann::json{{"type", "open"}, {"path", path}}.dump();
  }

  ScratchFolder folder_;
  std::string host_;
};

// ErrorStartingWith fixes only the start of the error text, for cases where the rest of the
// wording is left free. NoReply means not even a length header.
enum class Expect { NoReply, Exactly, ErrorStartingWith };

struct MessageCase {
  std::string name;
  std::string input;
  Expect expect;
  std::string reply;  // the whole body, or the start of the error text
  bool holdInputOpen = false;
};

// A failed ASSERT leaves only this function, so the caller's table goes on with its next case, and
// the trace names the case that failed. Exit code 0 is expected for refused messages too: a
// refusal is an answer, not a crash. The time limit is checked first, since a killed run has no
// exit code of its own.
void checkRun(const MessageCase& c, const ProcessRun& run) {
  SCOPED_TRACE(c.name);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
  if (c.expect == Expect::NoReply) {
    EXPECT_EQ(run.output, "");
    return;
  }
  // Guards the substr(4) below, which throws when the output is shorter than the header.
  ASSERT_GE(run.output.size(), 4u);
  const std::string body = run.output.substr(4);
  // The header must equal the number of bytes that really followed it. The body {"ok":true} has 11
  // bytes, so its header is 0B 00 00 00; stray output after the reply would break the match.
  EXPECT_EQ(run.output.substr(0, 4), lengthHeader(static_cast<std::uint32_t>(body.size())));
  if (c.expect == Expect::Exactly) {
    EXPECT_EQ(body, c.reply);
    return;
  }
  // An error reply is valid UTF-8 JSON, compact, "error" before "ok".
  const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  ASSERT_FALSE(reply.is_discarded()) << body;
  // nlohmann::json keeps members sorted by name and dump() adds no blanks, so parsing and dumping
  // gives back the same bytes only if the host wrote that form.
  EXPECT_EQ(body, reply.dump()) << "not compact or not in name order";
  ASSERT_TRUE(reply.contains("error")) << body;
  EXPECT_EQ(reply["ok"], false);
  // rfind with position 0 tries only the start of the text: it gives 0 when the text begins with
  // c.reply and npos otherwise.
  EXPECT_EQ(reply["error"].get<std::string>().rfind(c.reply, 0), 0u) << body;
}

TEST_F(LinkHostTest, MessagesAreFramedReadAndParsedAsTheBrowserSendsThem) {
  const std::string ping = R"({"type":"ping"})";
  const std::string version = R"({"ok":true,"version":"0.1.0"})";
  // A body the parser refuses gets one plain Dutch sentence, never the
  // parser's own words.
  const std::string kNoJson = R"j({"error":"Onbekend verzoek: het bericht is geen geldige JSON","ok":false})j";
  // The 15 bytes of ping are padded with 65,521 blanks to the largest accepted length. Blanks
  // after a JSON value are allowed, so the answer is that of a plain ping.
  std::string largest = ping;
  largest.resize(65536, ' ');
  // Inputs with zero bytes are built with an explicit length, because a plain literal would end at
  // the first zero. The two oversized lengths come without a body and with the input held open: a
  // host that tried to read the body would hang until the time limit. 0xFFFFFFFF must be reported
  // as 4294967295, where a signed reading would give -1. The short body announces 40 bytes and
  // delivers 15 before the input ends.
  const std::vector<MessageCase> cases = {
      {"empty input", "", Expect::NoReply, ""},
      {"one byte then end", "\x05", Expect::NoReply, ""},
      {"two bytes then end", std::string("\x05\x00", 2), Expect::NoReply, ""},
      {"three bytes then end", std::string("\x05\x00\x00", 3), Expect::NoReply, ""},
      {"65,536 bytes are read", framed(largest), Expect::Exactly, version},
      {"65,537 bytes: refused, body unread", lengthHeader(65537), Expect::Exactly,
       R"j({"error":"Ongeldig bericht: te groot (65537 bytes)","ok":false})j", true},
      {"the largest length is unsigned", lengthHeader(0xFFFFFFFFu), Expect::Exactly,
       R"j({"error":"Ongeldig bericht: te groot (4294967295 bytes)","ok":false})j", true},
      {"body shorter than its length", lengthHeader(40) + ping, Expect::ErrorStartingWith, "Ongeldig bericht: "},
      {"length 0", framed(""), Expect::Exactly, kNoJson},
      {"not JSON", framed("ping"), Expect::Exactly, kNoJson},
      {"trailing characters", framed(ping + " x"), Expect::Exactly, kNoJson},
      {"two values", framed(ping + ping), Expect::Exactly, kNoJson},
      {"an array", framed(R"(["ping"])"), Expect::ErrorStartingWith, "Onbekend verzoek: "},
      {"an unknown type", framed(R"({"type":"print"})"), Expect::ErrorStartingWith, "Onbekend verzoek: "},
      {"a type that is no text", framed(R"({"type":1})"), Expect::ErrorStartingWith, "Onbekend verzoek: "},
      {"open without a path", framed(R"({"type":"open"})"), Expect::ErrorStartingWith, "Onbekend verzoek: "},
      {"open with a numeric path", framed(R"({"type":"open","path":7})"), Expect::ErrorStartingWith,
       "Onbekend verzoek: "},
      {"invalid UTF-8 in a text", framed("{\"type\":\"ping\",\"x\":\"\xff\"}"), Expect::Exactly, kNoJson},
      {"invalid UTF-8 quoted by the parser", framed("\xff\xfe"), Expect::Exactly, kNoJson},
      {"ping with an extra member", framed(R"({"extra":[1,2],"type":"ping"})"), Expect::Exactly, version},
      {"ping surrounded by white space", framed(" \n" + ping + "\t "), Expect::Exactly, version},
  };
  for (const MessageCase& c : cases) {
    RunOptions options;
    options.holdInputOpen = c.holdInputOpen;
    options.limit = std::chrono::milliseconds(10000);
    checkRun(c, runProcess(host_, c.input, options));
  }
}

// Binding alone creates the socket file, so nothing listens on it. The path must fit sun_path with
// one byte to spare; the zeroed address supplies the terminator. A failed bind is recorded as a
// test failure, and the descriptor is returned either way for the caller to close.
int bindSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "bind " << path;
  return fd;
}

TEST_F(LinkHostTest, PathsAreCheckedInOrderBeforeAnythingStarts) {
  // No desktop program beside this host: a path that passes every check
  // gets the reinstall message, and nothing can start.
  const std::string missingProgram = "Folvane niet gevonden naast de browserkoppeling. Installeer Folvane opnieuw.";
  const std::string pdf = redPagePdf();
  const std::string good = folder_.write("docs/brief.pdf", pdf);
  folder_.write("docs/A.PDF", pdf);
  folder_.write("docs/a.dat", pdf);
  // The five bytes of %PDF- then fill offsets 1019 to 1023 and end exactly at the first 1,024
  // bytes. One filler byte more, as in the next file, pushes the last of them outside, and the
  // file is refused.
  folder_.write("docs/at1019.pdf", std::string(1019, 'x') + pdf);
  folder_.write("docs/at1020.pdf", std::string(1020, 'x') + pdf);
  folder_.write("docs/short.pdf", "%PDF");
  ::mkdir(folder_.file("docs/map.pdf").c_str(), 0755);
  ::symlink(good.c_str(), folder_.file("docs/link.pdf").c_str());
  ::symlink(folder_.file("docs").c_str(), folder_.file("via").c_str());
  ::mkfifo(folder_.file("docs/pipe.pdf").c_str(), 0644);
  const int socket = bindSocket(folder_.file("docs/socket.pdf"));
  folder_.write("docs/locked.pdf", pdf, 0000);
  // Root may read a file whatever its mode, so the case for locked.pdf is added only for other
  // users.
  const bool root = ::geteuid() == 0;

  struct PathCase {
    std::string name;
    std::string path;
    std::string error;
  };
  // The expected texts pin down the order of the checks. /dev/null lacks the extension too, yet
  // the answer is about the kind of file, so the kind comes before the extension. Opening a FIFO
  // without a writer would normally block, which would show as a timeout. Cut at U+0000, that path
  // would name the good PDF, so it has to be refused as a whole. Only a link as the last part of
  // the path is refused; via/brief.pdf passes through one and is accepted.
  std::vector<PathCase> cases = {
      {"relative path", "docs/a.pdf", "Geen volledig pad naar het bestand."},
      {"empty path", "", "Geen volledig pad naar het bestand."},
      {"missing file", folder_.file("docs/none.pdf"), "Bestand niet te openen (het bestand bestaat niet)."},
      {"folder", folder_.file("docs/map.pdf"), "Dit is geen bestand."},
      {"link to a good PDF", folder_.file("docs/link.pdf"), "Dit is geen bestand."},
      {"FIFO without a writer", folder_.file("docs/pipe.pdf"), "Dit is geen bestand."},
      {"socket", folder_.file("docs/socket.pdf"), "Dit is geen bestand."},
      {"device", "/dev/null", "Dit is geen bestand."},
      {"%PDF- at 1,019", folder_.file("docs/at1019.pdf"), missingProgram},
      {"%PDF- at 1,020", folder_.file("docs/at1020.pdf"), "Dit is geen PDF."},
      {"four bytes", folder_.file("docs/short.pdf"), "Dit is geen PDF."},
      {"upper-case extension", folder_.file("docs/A.PDF"), missingProgram},
      {"the same bytes as a.dat", folder_.file("docs/a.dat"), "Dit is geen PDF."},
      {"U+0000 after a good PDF's name", good + std::string(1, '\0') + ".dat",
       "Bestand niet te openen (het pad bevat het teken U+0000)."},
      {"a link to its folder on the way", folder_.file("via/brief.pdf"), missingProgram},
  };
  if (!root) cases.push_back({"unreadable file", folder_.file("docs/locked.pdf"), "Bestand niet te openen (geen toestemming)."});

  for (const PathCase& c : cases) {
    checkRun({c.name, framed(openRequest(c.path)), Expect::Exactly,
              nlohmann::json{{"error", c.error}, {"ok", false}}.dump()},
             runProcess(host_, framed(openRequest(c.path))));
  }
  ::close(socket);
}

TEST_F(LinkHostTest, ADesktopProgramThatCannotStartIsReported) {
  const std::string good = folder_.write("brief.pdf", redPagePdf());
  const std::string request = framed(openRequest(good));
  // The same request for the same good PDF is sent each time, so only what stands at Folvane
  // beside the host changes the answer. The steps below build on one another and keep their order.
  const auto expectError = [&](const std::string& name, const std::string& error) {
    checkRun({name, request, Expect::Exactly, nlohmann::json{{"error", error}, {"ok", false}}.dump()},
             runProcess(host_, request));
  };

  expectError("absent", "Folvane niet gevonden naast de browserkoppeling. Installeer Folvane opnieuw.");
  ::mkdir(folder_.file("Folvane").c_str(), 0755);
  expectError("a folder by that name", "Folvane niet gevonden naast de browserkoppeling. Installeer Folvane opnieuw.");
  ::rmdir(folder_.file("Folvane").c_str());
  // A valid script without the execute bit: the program is found, and it is the start that fails.
  folder_.write("Folvane", "#!/bin/sh\nexit 0\n", 0644);
  expectError("not executable", "Folvane starten mislukt (geen toestemming).");
  // Executable by its mode, but with neither a #! line nor a binary header, so the kernel refuses
  // to execute it. The host has to learn of that failure before it sends its reply.
  folder_.write("Folvane", "no program at all\n", 0755);
  expectError("no program format", "Folvane starten mislukt (geen uitvoerbaar programma).");
}

}  // namespace
}  // namespace folvane::browser_link::testing
