// The argument vector in core memory: when it grows, to what size, and that
// a buffer abandoned halfway goes back to the core.
#include <gtest/gtest.h>

#include <functional>

#include "bridge/argument_buffer.h"
#include "bridge/bridge_error.h"
#include "support/fake_core.h"

namespace folvane::test {
namespace {

using app::ArgumentBuffer;
using Resizes = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Runs write callbacks against an ArgumentBuffer backed by FakeCore, which logs each resize as an
// (old, new) pair of capacities. A case passes when that log, and then the capacity and written
// count that finish() reports, match its row. FakeCore's log and counters are shared by the whole
// process, so each run resets them before it builds a buffer. The later tests use the same fake to
// compare the bytes written and to see who gives the vector back: the buffer itself when it is
// abandoned, the receiver of the message once finish() has returned.
struct GrowthCase {
  const char* what;
  std::function<void(ArgumentBuffer&)> write;
  Resizes resizes;
  std::int32_t capacity;
  std::int32_t written;
};

TEST(ArgumentBufferGrowth, ResizesExactlyAsTheGrowthRulesSay) {
  // With its 4-byte count this text ends at 100. Doubling 8 gives only 16, so the needed size wins
  // over the doubled one.
  const std::string text96(96, 'x');
  const GrowthCase cases[] = {
      {"nothing written keeps the first 8 bytes", [](ArgumentBuffer&) {}, {}, 8, 0},
      {"one u32 fits without a resize", [](ArgumentBuffer& b) { b.scalar<std::uint32_t>(1); }, {}, 8, 4},
      {"two u32 resize once, at the second, because a new end equal to the capacity grows",
       [](ArgumentBuffer& b) {
         b.scalar<std::uint32_t>(1);
         b.scalar<std::uint32_t>(2);
       },
       {{8, 16}}, 16, 8},
      {"four u32 double twice",
       [](ArgumentBuffer& b) {
         // The writes end at 4, 8, 12 and 16. The second and the fourth meet the capacity exactly,
         // which gives 8 to 16 and 16 to 32.
         for (std::uint32_t i = 0; i < 4; ++i) b.scalar<std::uint32_t>(i);
       },
       {{8, 16}, {16, 32}}, 32, 16},
      {"eight bools fill the buffer without a resize",
       [](ArgumentBuffer& b) {
         // A bool grows the buffer only when it is already full, so the eighth may end at 8 of 8.
         // A u32 ending there would have grown it.
         for (int i = 0; i < 8; ++i) b.boolean(true);
       },
       {}, 8, 8},
      {"a bool at a full buffer doubles it",
       [](ArgumentBuffer& b) {
         for (int i = 0; i < 9; ++i) b.boolean(true);
       },
       {{8, 16}}, 16, 9},
      {"a 96-byte text grows once, straight to 100 bytes", [&](ArgumentBuffer& b) { b.string(text96); },
       {{8, 100}}, 100, 100},
      {"an empty run at a full buffer still doubles it",
       [](ArgumentBuffer& b) {
         for (int i = 0; i < 8; ++i) b.boolean(false);
         // The run ends where it starts, at 8, and that equals the capacity, so the rule for runs
         // fires although no byte is added.
         b.raw(nullptr, 0);
       },
       {{8, 16}}, 16, 8},
      {"a document-sized run leaves 64 KiB of room, so the small arguments after it do not double it",
       [](ArgumentBuffer& b) {
         // The run needs 2097152 bytes and gets 65536 more. The text and the bool add only 10, so
         // no second resize copies the document again.
         const std::string document(2 * 1024 * 1024, 'd');
         b.raw(document.data(), document.size());
         b.string("reden");
         b.boolean(true);
       },
       {{8, 2 * 1024 * 1024 + 64 * 1024}}, 2 * 1024 * 1024 + 64 * 1024, 2 * 1024 * 1024 + 4 + 5 + 1},
      {"an empty text after one u32 grows at its count",
       [](ArgumentBuffer& b) {
         b.scalar<std::uint32_t>(7);
         b.string("");
       },
       {{8, 16}}, 16, 8},
  };
  for (const auto& c : cases) {
    FakeCore::reset();
    const CoreExports e = FakeCore::exports();
    ArgumentBuffer buffer(e.vec_new, e.vec_resize);
    c.write(buffer);
    EXPECT_EQ(FakeCore::get().resizes, c.resizes) << c.what;
    const ArgumentBuffer::Message message = buffer.finish();
    EXPECT_EQ(message.capacity, c.capacity) << c.what;
    EXPECT_EQ(message.written, c.written) << c.what;
    // finish() passed the vector on, so the test frees it in the core's place.
    std::free(message.ptr);
  }
}

// What a fresh buffer holds after `write`, as the core receives it.
Bytes writtenBy(const std::function<void(ArgumentBuffer&)>& write) {
  FakeCore::reset();
  const CoreExports e = FakeCore::exports();
  ArgumentBuffer buffer(e.vec_new, e.vec_resize);
  write(buffer);
  const ArgumentBuffer::Message message = buffer.finish();
  // The bytes are copied out first, because the vector is freed before the function returns.
  const Bytes written(message.ptr, message.ptr + message.written);
  std::free(message.ptr);
  return written;
}

TEST(ArgumentBufferGrowth, KeepsTheBytesWrittenBeforeAResize) {
  const Bytes written = writtenBy([](ArgumentBuffer& b) {
    // The count of the text ends at 8 and grows the buffer to 16; its 14 bytes then end at 22 and
    // grow it to 32. Bytes therefore have to survive two moves.
    b.scalar<std::uint32_t>(0x11223344);
    b.string("héllo, wereld");
    b.boolean(true);
  });
  EXPECT_EQ(written, wireBytes(std::uint32_t{0x11223344}, std::string("héllo, wereld"), true));
}

TEST(ArgumentBufferOwnership, AnAbandonedBufferIsHandedBackShrunkToNothing) {
  FakeCore::reset();
  const CoreExports e = FakeCore::exports();
  {
    // The inner block makes the destructor run before the expectations below look at the fake.
    ArgumentBuffer buffer(e.vec_new, e.vec_resize);
    buffer.scalar<std::uint32_t>(1);
    buffer.scalar<std::uint32_t>(2);
  }
  EXPECT_EQ(FakeCore::get().resizes.back(), (std::pair<std::int32_t, std::int32_t>{16, 0}));
  EXPECT_EQ(FakeCore::get().vectorsFreed, 1);
}

TEST(ArgumentBufferOwnership, ASecondFinishIsRefusedAndWritesAfterFinishToo) {
  FakeCore::reset();
  const CoreExports e = FakeCore::exports();
  ArgumentBuffer buffer(e.vec_new, e.vec_resize);
  const ArgumentBuffer::Message message = buffer.finish();
  // A second message would point at the same vector and give it two owners.
  EXPECT_THROW(buffer.finish(), app::BridgeError);
  EXPECT_THROW(buffer.boolean(true), app::BridgeError);
  std::free(message.ptr);
  EXPECT_EQ(FakeCore::get().vectorsFreed, 0) << "a finished vector belongs to the core";
}

TEST(ArgumentBufferText, IllFormedUtf8IsRepairedNotSent) {
  // C3 opens a two-byte sequence, but 28 is no continuation byte. Only C3 becomes U+FFFD (EF BF
  // BD), and 28 stays as the bracket.
  const Bytes written = writtenBy([](ArgumentBuffer& b) { b.string(std::string("a\xC3\x28", 3)); });
  EXPECT_EQ(written, wireBytes(std::string("a\xEF\xBF\xBD(")));
}

}  // namespace
}  // namespace folvane::test
