/*
 * Reads one frame, parses its body into a request and writes the reply that fits it. Input that
 * ends without a message gets no reply, and a frame error is answered with its own message. An
 * open request passes through the file check, the program check and the start, and the first one
 * to fail supplies the error reply.
 */
#include "link_host.h"

#include <string>
#include <type_traits>

#include "desktop_program.h"
#include "link_reply.h"
#include "link_request.h"
#include "message_frame.h"
#include "pdf_file_check.h"

namespace folvane::browser_link {
namespace {

std::string openFile(const std::string& program, const std::string& path) {
  if (auto refused = checkPdfFile(path)) return errorReply(*refused);
  if (!isRegularFile(program)) {
    return errorReply("Folvane niet gevonden naast de browserkoppeling. Installeer Folvane opnieuw.");
  }
  if (auto failed = startDetached(program, path)) return errorReply("Folvane starten mislukt (" + *failed + ").");
  return openedReply();
}

std::string answer(const std::string& body) {
  const std::string program = desktopProgramPath();
  return std::visit(
      [&](const auto& request) -> std::string {
        using Kind = std::decay_t<decltype(request)>;
        if constexpr (std::is_same_v<Kind, PingRequest>) {
          return versionReply();
        } else if constexpr (std::is_same_v<Kind, OpenRequest>) {
          return openFile(program, request.path);
        } else {
          // Takes every request type not named above, so a new type needs its own branch or is
          // answered as unknown.
          return errorReply("Onbekend verzoek: " + request.description);
        }
      },
      parseRequest(body));
}

}  // namespace

void serveOneRequest(int input, int output) {
  const IncomingFrame frame = readFrame(input);
  if (std::holds_alternative<InputEnded>(frame)) return;
  if (const auto* error = std::get_if<FrameError>(&frame)) {
    writeFrame(output, errorReply(error->message));
    return;
  }
  writeFrame(output, answer(std::get<FrameBody>(frame).bytes));
}

}  // namespace folvane::browser_link
