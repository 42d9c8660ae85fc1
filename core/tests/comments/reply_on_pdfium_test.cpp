// The update on the bytes PDFium really saves: for each kind of reply the
// patched file begins with PDFium's bytes, both pass qpdf --check, and qpdf
// reads the ties. The clock is fixed, so every name is known.
#include <gtest/gtest.h>

#include <mutex>
#include <variant>

#include "comments/comment_reply.h"
#include "commentsapi/comment_pdf.h"
#include "commentsapi/qpdf_annots.h"
#include "engine/engine_doc.h"
#include "fixtures/pdfium_in_process.h"

namespace folvane::comments {
namespace {

using pdfium::Pdfium;
using test::AnnotPage;

// 13 December 2026 18:45:00.000000042 UTC.
CommentClock fixed_clock() {
  return [] { return Moment{std::chrono::seconds(1797187500)} + std::chrono::nanoseconds(42); };
}
// The token of the fixed clock: 1797187500 seconds in nanoseconds end in b800, and the extra 42
// (0x2a) make that b82a. Change the clock and this text must change with it.
constexpr const char* kToken = "18f0e4826445b82a";

// The entries go into the dictionary as raw PDF syntax, so a caller can give /NM as a string, as a
// name object or not at all.
std::string note(const std::string& entries, const char* subtype = "/Text") {
  return std::string("<< /Type /Annot /Subtype ") + subtype + " /Rect [100 700 120 720] " + entries + " >>";
}

struct Case {
  const char* name;
  AnnotPage page;
  ReplyRequest request;
  // These can differ from the index in the request. In the "state" case the request answers
  // annotation 1, but the earlier state reply at 0 is gone from the saved file, so the parent sits
  // at 0 and the new reply at 1.
  std::size_t reply_at, parent_at;  // positions in the saved /Annots
  // In the form the qpdf reader gives: "u:" before a text string and "-" for an entry that is
  // absent.
  std::string parent_nm, reply_nm, state;
};

TEST(ReplyOnPdfium, PatchedBytesBeginWithPdfiumsAndQpdfReadsTheTies) {
  const std::string generated = std::string("folvane-") + kToken + "-p";
  AnnotPage direct{{note("/Contents (eerste)"), note("/Contents (tweede)")}};
  // The page refers to an array that holds the dictionaries themselves, so neither note has an
  // object number that /IRT could point to before the update.
  direct.indirect_array_of_direct = true;
  const Case cases[] = {
      {"unnamed", {{note("/Contents (vraag)")}}, {0, 0, "antwoord", std::string("Els"), {}}, 1, 0, "u:" + generated,
       "u:folvane-re:" + std::string(kToken) + ":" + generated, "-"},
      {"named", {{note("/NM (abc)"), note("/Contents (x)", "/Link")}}, {0, 0, "", {}, {}}, 2, 0, "u:abc",
       "u:folvane-re:" + std::string(kToken) + ":abc", "-"},
      {"state", {{note("/NM (folvane-st:1:None:abc)"), note("/NM (abc)")}}, {0, 1, "", {}, std::string("Completed")},
       1, 0, "u:abc", "u:folvane-st:" + std::string(kToken) + ":Completed:abc", "u:Completed"},
      {"name object", {{note("/NM /abc")}}, {0, 0, "x", {}, {}}, 1, 0, "u:" + generated,
       "u:folvane-re:" + std::string(kToken) + ":" + generated, "-"},
      {"array of dictionaries", direct, {0, 1, "op tweede", {}, {}}, 2, 1, "u:" + generated,
       "u:folvane-re:" + std::string(kToken) + ":" + generated, "-"},
  };
  const Pdfium& api = test::pdfium_api();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // PDFium is not thread-safe. The lock is declared before the documents, so it is still held
    // when they are destroyed at the end of each round.
    std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
    auto doc = engine::load_document(api, test::comment_pdf({c.page}), std::nullopt);
    ASSERT_TRUE(doc);
    auto note_on_copy = reply_note_on_copy(api, *doc.value(), c.request, fixed_clock());
    ASSERT_TRUE(note_on_copy) << note_on_copy.error().message();
    EXPECT_EQ(note_on_copy.value().update.marker, std::string("folvane-reply-") + kToken);
    // The offsets in the update count from the start of exactly these bytes, so the patch must be
    // applied to them and not to a second save.
    const bridge::Bytes saved = note_on_copy.value().saved;
    auto patched = write_reply_update(saved, note_on_copy.value().update);
    ASSERT_TRUE(patched) << patched.error().message();

    const std::string stem = std::string(c.name) + "_";
    const std::string saved_path = test::write_scratch(stem + "saved.pdf", saved);
    const std::string patched_path = test::write_scratch(stem + "patched.pdf", patched.value());
    // The -n option limits the comparison to the length of the saved file, so status 0 means that
    // the update only appended and left the earlier bytes as they were.
    EXPECT_EQ(test::run_tool("cmp -n " + std::to_string(saved.size()) + " '" + saved_path + "' '" + patched_path + "'")
                  .status,
              0);
    test::expect_qpdf_check(saved_path);
    test::expect_qpdf_check(patched_path);
    const auto annots = test::qpdf_annots(patched_path);
    // Stops the case before the two lookups below could read past the end of the list.
    ASSERT_GT(annots.size(), std::max(c.reply_at, c.parent_at));
    const test::QpdfAnnot& reply = annots[c.reply_at];
    const test::QpdfAnnot& parent = annots[c.parent_at];
    // /IRT needs a reference, so a parent written inside the array must have been given an object
    // of its own by now.
    EXPECT_NE(parent.object, "direct");
    EXPECT_EQ(reply.irt, parent.object);
    EXPECT_EQ(reply.rt, "/R");
    EXPECT_EQ(parent.nm, c.parent_nm);
    EXPECT_EQ(reply.nm, c.reply_nm);
    EXPECT_EQ(reply.state, c.state);
    // The model goes together with the state: a plain text reply has neither.
    EXPECT_EQ(reply.state_model, c.state == "-" ? "-" : "u:Review");
    EXPECT_EQ(reply.contents, "u:" + c.request.text);

    // And PDFium reads the patched bytes back.
    auto reloaded = engine::load_document(api, std::move(patched.value()), std::nullopt);
    EXPECT_TRUE(reloaded);
  }
}

}  // namespace
}  // namespace folvane::comments
