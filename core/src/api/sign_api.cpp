// Bridge bodies of PDF signing: preparation, completion and cancel.
#include "bridge/bodies.h"
#include "sign/sign_finish.h"
#include "sign/sign_prepare.h"

namespace folvane::api {

// The document is read in place from the call's message; through the
// message body it stays there, in the block the signed file is answered from.
Outcome<PdfSignRequest> pdf_sign_prepare(ByteView pdf, List<Bytes> chain, Opt<Str> reason, Opt<Str> location,
                                         Opt<Str> contact) {
  return engine::to_outcome(
      sign::sign_prepare_document(pdf.span(), std::move(chain), std::move(reason), std::move(location), std::move(contact)));
}

Outcome<PdfSignRequest> MessageBody<57>::run(ArgumentMessage& message, ByteView pdf, List<Bytes> chain, Opt<Str> reason,
                                             Opt<Str> location, Opt<Str> contact) {
  return engine::to_outcome(sign::sign_prepare_document(pdf.span(), std::move(chain), std::move(reason), std::move(location),
                                                        std::move(contact), std::nullopt, &message));
}

Outcome<Bytes> pdf_sign_finish(u32 session, Bytes signature) {
  return engine::to_outcome(sign::sign_finish_document(session, signature));
}

Outcome<ReplyFrame> FrameBody<56>::run(u32 session, Bytes signature) {
  auto frame = sign::sign_finish_frame(session, signature);
  if (!frame) return fail(frame.error().message());
  return std::move(frame.value());
}

Unit pdf_sign_cancel(u32 session) {
  sign::sign_cancel(session);
  return {};
}

}  // namespace folvane::api
