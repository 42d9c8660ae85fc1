// The wire encoding, byte for byte, and the malformed messages it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "folvane/bridge/function_table.h"
#include "folvane/bridge/wire_codec.h"

namespace folvane::bridge {
namespace {

// Takes ints so that byte literals need no casts; the range constructor narrows each to one byte,
// so values must stay within 0 to 255.
Bytes hex(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

// Encodes the arguments in order through one WireWriter and copies its buffer out before the
// writer is destroyed. Nothing separates one argument from the next.
template <class... A>
Bytes enc(const A&... a) {
  WireWriter w;
  write_args(w, a...);
  return Bytes(w.data(), w.data() + w.size());
}

struct Golden {
  const char* what;
  Bytes actual;
  Bytes expected;
};

// Pins the layout: numbers are little-endian, strings and lists start with a 4-byte count,
// optionals with a 0 or 1 byte, and enums take 4 bytes. 0.5f is 0x3F000000 and so becomes 00 00 00
// 3F. A round trip alone would miss a change made to reader and writer alike.
TEST(WireEncoding, GoldenBytes) {
  const PdfNormRect rect{0.5f, 0.25f, 0.1f, 0.05f};
  const Bytes rect_bytes = hex({0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E, 0xCD, 0xCC, 0xCC, 0x3D, 0xCD, 0xCC, 0x4C, 0x3D});
  Bytes hit = hex({0x02, 0x00, 0x00, 0x00});
  hit.insert(hit.end(), rect_bytes.begin(), rect_bytes.end());

  const Golden cases[] = {
      {"open file a.pdf without password", enc(Str("a.pdf"), Opt<Str>{}),
       hex({0x05, 0x00, 0x00, 0x00, 0x61, 0x2E, 0x70, 0x64, 0x66, 0x00})},
      {"empty string", enc(Str("")), hex({0, 0, 0, 0})},
      {"absent optional string", enc(Opt<Str>{}), hex({0})},
      {"present empty string", enc(Opt<Str>{Str("")}), hex({1, 0, 0, 0, 0})},
      {"counted in bytes", enc(Str("\xC3\xA9")), hex({0x02, 0, 0, 0, 0xC3, 0xA9})},
      {"PdfNormRect", enc(rect), rect_bytes},
      {"PdfTextHit", enc(PdfTextHit{2, rect}), hit},
      {"unit", enc(Unit{}), Bytes{}},
      {"PdfLock sealed", enc(PdfLock::sealed), hex({2, 0, 0, 0})},
      {"optional u32 present", enc(Opt<u32>{3u}), hex({1, 3, 0, 0, 0})},
      {"optional u32 absent", enc(Opt<u32>{}), hex({0})},
      {"empty list", enc(List<u32>{}), hex({0, 0, 0, 0})},
      {"list of u32", enc(List<u32>{1, 2}), hex({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0})},
      {"bytes", enc(Bytes{7, 8}), hex({2, 0, 0, 0, 7, 8})},
      {"bool", enc(true, false), hex({1, 0})},
      {"u64", enc(u64{0x0102030405060708ull}), hex({8, 7, 6, 5, 4, 3, 2, 1})},
      {"i64 negative", enc(i64{-2}), hex({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"PdfNewField", enc(PdfNewField{1, rect, PdfFieldKind::text, true}),
       [&] {
         // Four bytes for the 1, 16 for the rectangle, four for the kind and one for the flag: 25
         // bytes, the size checked below for a default field.
         Bytes b = hex({1, 0, 0, 0});
         b.insert(b.end(), rect_bytes.begin(), rect_bytes.end());
         b.insert(b.end(), {1, 0, 0, 0, 1});
         return b;
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
  EXPECT_EQ(enc(PdfNewField{}).size(), 25u);
  EXPECT_EQ(enc(PdfRedaction{}).size(), 21u);
  EXPECT_EQ(enc(PdfLockInfo{}).size(), 7u);
}

TEST(WireEncoding, ReplyShapes) {
  // Puts the action byte in front of an encoded payload, with no length in between, so a Unit
  // reply is the single byte 00.
  auto frame = [](std::uint8_t action, const Bytes& payload) {
    Bytes b{action};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
  };
  EXPECT_EQ(frame(0, enc(Unit{})), hex({0x00}));
  EXPECT_EQ(frame(0, enc(true)), hex({0x00, 0x01}));
  EXPECT_EQ(frame(0, enc(PdfLock::sealed)), hex({0x00, 0x02, 0x00, 0x00, 0x00}));
  EXPECT_EQ(frame(0, enc(Opt<u32>{3u})), hex({0x00, 0x01, 0x03, 0x00, 0x00, 0x00}));
  EXPECT_EQ(frame(0, enc(Opt<u32>{})), hex({0x00, 0x00}));
  EXPECT_EQ(frame(1, enc(Str("ab"))), hex({0x01, 0x02, 0x00, 0x00, 0x00, 0x61, 0x62}));
}

TEST(WireEncoding, RecordsRoundTrip) {
  PdfDocumentInfo info{7, 2, {{612, 792}, {595.5f, 842}}, Str("Titel é"), std::nullopt, true, true, true};
  // Two separate encodings supply the pointer and the size; both temporaries live until the end of
  // the full expression, so the pointer is valid while decode runs.
  EXPECT_EQ(decode<PdfDocumentInfo>(encode(info).data(), encode(info).size()), info);

  PdfTextBlock block;
  block.first.text = "Hallo";
  block.first.size = 11.5f;
  block.first.color = 0xFF112233;
  block.objects = {3, 4};
  block.lines = {"een", "twee"};
  const Bytes b = encode(block);
  EXPECT_EQ(decode<PdfTextBlock>(b.data(), b.size()), block);

  // 1 << 40 does not fit in 32 bits, so a field cut to four bytes would come back as 0 and fail
  // the comparison.
  PdfCompressed c{{1, 2, 3}, 1ull << 40, 3, 1};
  const Bytes cb = encode(c);
  EXPECT_EQ(cb.size(), 24u + 3u);
  EXPECT_EQ(decode<PdfCompressed>(cb.data(), cb.size()), c);

  PdfCertificate cert{"id", "naam", "uitgever", -5, 1 << 30, true, false};
  const Bytes certb = encode(cert);
  EXPECT_EQ(decode<PdfCertificate>(certb.data(), certb.size()), cert);
}

TEST(WireEncoding, SpecialValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Bytes b = enc(nan, std::numeric_limits<float>::infinity());
  // One reader takes both floats in the order written. NaN never equals itself, hence isnan
  // instead of EXPECT_EQ.
  WireReader r(b.data(), b.size());
  EXPECT_TRUE(std::isnan(Wire<f32>::read(r)));
  EXPECT_TRUE(std::isinf(Wire<f32>::read(r)));
  const Bytes two = hex({2});
  EXPECT_TRUE(decode<bool>(two.data(), two.size())) << "any nonzero byte reads as true";
}

// C3 opens a two-byte sequence, but '(' cannot continue it, so the writer puts U+FFFD (EF BF BD)
// in place of C3 and keeps '('. The reader does not repair: it refuses the same pair in the
// malformed cases below.
TEST(WireEncoding, WriterRepairsIllFormedText) {
  const Bytes b = enc(Str("a\xC3("));
  const auto s = decode<Str>(b.data(), b.size());
  EXPECT_EQ(s, "a\xEF\xBF\xBD(");
}

// Reading an argument message must refuse each of these with the given text.
struct Malformed {
  const char* what;
  Bytes message;
  std::size_t used;
  std::function<void(WireReader&)> read;
  const char* text;  // expected substring of the failure
};

// Two limits are told apart: reading past the buffer gives "bytes needed", while arguments that
// fit the buffer but do not finish exactly at the used length give "arguments end at". Four u32
// take 16 bytes, so 15 bytes fail the first way, and 20 bytes fail the second way with either 20
// or 12 used.
TEST(WireDecoding, MalformedMessages) {
  // type_identity carries a tuple type as an empty value, so each case picks its argument types by
  // passing a tag.
  auto read_args = [](auto tag) {
    return [](WireReader& r) { ArgsReader<typename decltype(tag)::type>::read(r); };
  };
  using Render = std::type_identity<std::tuple<u32, u32, u32, u32>>;
  using Str1 = std::type_identity<std::tuple<Str>>;
  using Lock = std::type_identity<std::tuple<u32, PdfLock>>;
  using Level = std::type_identity<std::tuple<Bytes, PdfCompressLevel>>;
  using Fields = std::type_identity<std::tuple<u32, List<PdfNewField>>>;
  using Ids = std::type_identity<std::tuple<List<u32>>>;
  const Bytes fifteen(15, 0);
  Bytes twenty(20, 0);
  const Malformed cases[] = {
      {"one byte short of four u32", fifteen, 15, read_args(Render{}), "bytes needed"},
      {"four trailing bytes", twenty, 20, read_args(Render{}), "arguments end at 16"},
      {"used length shorter than the arguments", twenty, 12, read_args(Render{}), "arguments end at 16"},
      {"negative count", hex({0xFF, 0xFF, 0xFF, 0xFF}), 4, read_args(Ids{}), "negative count -1"},
      {"count larger than the message", hex({0x10, 0, 0, 0, 1, 0, 0, 0}), 8, read_args(Ids{}), "bytes needed"},
      {"text C3 28", hex({2, 0, 0, 0, 0xC3, 0x28}), 6, read_args(Str1{}), "not valid UTF-8"},
      {"overlong slash", hex({2, 0, 0, 0, 0xC0, 0xAF}), 6, read_args(Str1{}), "not valid UTF-8"},
      {"surrogate", hex({3, 0, 0, 0, 0xED, 0xA0, 0x80}), 7, read_args(Str1{}), "not valid UTF-8"},
      {"above U+10FFFF", hex({4, 0, 0, 0, 0xF4, 0x90, 0x80, 0x80}), 8, read_args(Str1{}), "not valid UTF-8"},
      {"cut-off sequence", hex({2, 0, 0, 0, 0x61, 0xE2}), 6, read_args(Str1{}), "not valid UTF-8"},
      {"PdfLock 3", hex({1, 0, 0, 0, 3, 0, 0, 0}), 8, read_args(Lock{}),
       "internal error: entered unreachable code: Invalid variant for PdfLock: 3"},
      {"PdfCompressLevel 3", hex({0, 0, 0, 0, 3, 0, 0, 0}), 8, read_args(Level{}),
       "internal error: entered unreachable code: Invalid variant for PdfCompressLevel: 3"},
      {"PdfCompressLevel -1", hex({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), 8, read_args(Level{}),
       "internal error: entered unreachable code: Invalid variant for PdfCompressLevel: -1"},
      {"PdfFieldKind 2 inside a field",
       [] {
         // A u32, a count of 1 and the field's own u32 make 12 bytes; 16 zero bytes fill the
         // rectangle, then kind 2 and a flag bring it to 33. The bad kind is thus met inside a
         // list element.
         Bytes b = hex({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
         b.insert(b.end(), 16, 0);
         b.insert(b.end(), {2, 0, 0, 0, 0});
         return b;
       }(),
       33, read_args(Fields{}), "internal error: entered unreachable code: Invalid variant for PdfFieldKind: 2"},
  };
  for (const auto& c : cases) {
    WireReader r(c.message.data(), c.message.size(), c.used);
    try {
      c.read(r);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const WireError& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(WireDecoding, HugeListCountDoesNotReserve) {
  // 2^31-1 records claimed, none present: fails at the first element
  // without reserving room for them.
  const Bytes b = hex({0xFF, 0xFF, 0xFF, 0x7F});
  WireReader r(b.data(), b.size());
  EXPECT_THROW(Wire<List<PdfNewField>>::read(r), WireError);
  // A fresh reader, since the first has already taken the count. Both checks want WireError, so an
  // allocation failure from reserving space would not pass.
  WireReader r2(b.data(), b.size());
  EXPECT_THROW(Wire<List<u32>>::read(r2), WireError);
}

// An id is the function's position plus one, and names must ascend strictly, so duplicates fail
// too. Adding a function in the middle therefore moves the id of every later one, including sync
// ids listed below.
TEST(FunctionTable, IdsAreTheByteSortedNames) {
  ASSERT_EQ(kFunctions.size(), 62u);
  int async = 0;
  int sync = 0;
  for (std::size_t i = 0; i < kFunctions.size(); ++i) {
    EXPECT_EQ(kFunctions[i].id, static_cast<int>(i) + 1);
    if (i > 0) {
      // strcmp needs a terminating zero, so the names are copied into std::string first; it
      // compares unsigned bytes, which puts 'Z' (0x5A) before 'a' (0x61).
      EXPECT_LT(std::strcmp(std::string(kFunctions[i - 1].name).c_str(), std::string(kFunctions[i].name).c_str()), 0)
          << kFunctions[i - 1].name << " / " << kFunctions[i].name;
    }
    (kFunctions[i].mode == Mode::Async ? async : sync)++;
  }
  EXPECT_EQ(async, 52);
  EXPECT_EQ(sync, 10);
  for (int id : {6, 14, 15, 28, 31, 38, 40, 45, 55, 58}) EXPECT_TRUE(is_sync_id(id)) << id;
  int cannot_fail = 0;
  for (const auto& f : kFunctions) cannot_fail += f.can_fail ? 0 : 1;
  EXPECT_EQ(cannot_fail, 11);
  EXPECT_EQ(kContentHash, 0x3A35ECCD);
}

}  // namespace
}  // namespace folvane::bridge
