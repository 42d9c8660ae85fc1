// Declarations of every bridge body, generated from the function table. A
// fallible body answers Outcome<Result>; one that cannot fail answers Result.
// Each body is defined once, in the api module that owns it.
#pragma once

#include <type_traits>

#include "bridge/message.h"
#include "bridge/port_answer.h"
#include "bridge/reply_frame.h"
#include "folvane/bridge/function_table.h"

namespace folvane::api {

using namespace folvane::bridge;

template <bool CanFail, class R>
using BodyResult = std::conditional_t<CanFail, Outcome<R>, R>;

#define FOLVANE_DECLARE_BODY(ID, NAME, APP, MODE, FAILS, RESULT, ...) BodyResult<FAILS, RESULT> NAME(__VA_ARGS__);
FOLVANE_BRIDGE_FUNCTIONS(FOLVANE_DECLARE_BODY)
#undef FOLVANE_DECLARE_BODY

// The body of one id, as a function pointer.
template <int Id>
struct Body;
#define FOLVANE_BODY_PTR(ID, NAME, APP, MODE, FAILS, RESULT, ...) \
  template <>                                                     \
  struct Body<ID> {                                               \
    static constexpr auto fn = &NAME;                             \
  };
FOLVANE_BRIDGE_FUNCTIONS(FOLVANE_BODY_PTR)
#undef FOLVANE_BODY_PTR

// An asynchronous body whose answer is large may build its success frame in
// place instead (see ReplyFrame): a specialisation of FrameBody with
// `static Outcome<ReplyFrame> run(arguments...)`, whose frame the dispatcher
// posts as it is; a failure is answered as the plain body's would be. The
// plain body above stays the record form of the same answer.
template <int Id>
struct FrameBody {};
template <int Id>
concept HasFrameBody = requires { &FrameBody<Id>::run; };

// A page image: its success frame with the pixels at an aligned address.
template <>
struct FrameBody<42> {
  static Outcome<ReplyFrame> run(u32 doc, u32 page, u32 width, u32 height);
};

// A signed PDF: posted from the block its signature was prepared in.
template <>
struct FrameBody<56> {
  static Outcome<ReplyFrame> run(u32 session, Bytes signature);
};

// An asynchronous body that reads a byte list in place may instead take the
// call's message with its arguments, to keep what it read beyond the call:
// a specialisation of MessageBody with `static Outcome<Result>
// run(ArgumentMessage& message, arguments...)`, which may take the message's
// block over (ArgumentMessage::take_block); the dispatcher frees whatever it
// leaves. The plain body above stays the form without the message.
template <int Id>
struct MessageBody {};
template <int Id>
concept HasMessageBody = requires { &MessageBody<Id>::run; };

// A document to sign: the signed file is answered later from the block the
// document arrived in.
template <>
struct MessageBody<57> {
  static Outcome<PdfSignRequest> run(ArgumentMessage& message, ByteView pdf, List<Bytes> chain, Opt<Str> reason,
                                     Opt<Str> location, Opt<Str> contact);
};

// An asynchronous body that is one piece of engine work may instead hand
// that work to the engine together with its answer, so that no pool worker
// waits for the engine: a specialisation of EngineBody with `static void
// start(PortAnswer<Result> answer, arguments...)`, which answers exactly once
// (from the engine thread, or at once on a refusal). The dispatcher calls it
// on the calling thread; the plain body above stays for the same answer.
template <int Id>
struct EngineBody {};
template <int Id>
concept HasEngineBody = requires { &EngineBody<Id>::start; };

// The folded search of one page.
template <>
struct EngineBody<50> {
  static void start(PortAnswer<List<PdfSearchHit>> answer, u32 doc, u32 page, Str query, bool whole_words);
};

}  // namespace folvane::api
