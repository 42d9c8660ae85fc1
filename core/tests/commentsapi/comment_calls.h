// Comment calls through the bridge, and what the tests expect of them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commentsapi/comment_pdf.h"
#include "folvane/bridge/records.h"
#include "harness/core_harness.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {

using bridge::Opt;
using bridge::PdfComment;
using bridge::Str;
using bridge::Unit;

inline constexpr int kAddComment = 7, kDeleteComment = 17, kListComments = 27, kMoveComment = 30,
                     kReplyComment = 44, kSave = 46, kSaveBytes = 47, kSetCommentText = 53;

inline std::vector<PdfComment> list_comments(u32 doc, u32 page) {
  return answer<List<PdfComment>>(call(kListComments, doc, page));
}

inline Reply reply_to(u32 doc, u32 page, u32 index, const std::string& text, Opt<Str> author = {},
                      Opt<Str> state = {}) {
  return call(kReplyComment, doc, page, index, Str(text), author, state);
}

inline Bytes saved_bytes(u32 doc) { return answer<Bytes>(call(kSaveBytes, doc)); }

// The comment whose name is `name`, or a failure.
inline PdfComment named(const std::vector<PdfComment>& list, const std::string& name) {
  for (const PdfComment& c : list) {
    if (c.name == name) return c;
  }
  ADD_FAILURE() << "geen opmerking " << name;
  return {};
}

inline void expect_rect(const bridge::PdfNormRect& r, float x, float y, float w, float h, const std::string& what) {
  EXPECT_NEAR(r.x, x, 1e-4) << what;
  EXPECT_NEAR(r.y, y, 1e-4) << what;
  EXPECT_NEAR(r.w, w, 1e-4) << what;
  EXPECT_NEAR(r.h, h, 1e-4) << what;
}

// A rectangle of user space as the list reports it on an upright page.
inline bridge::PdfNormRect fractions(float x0, float y0, float x1, float y1, float w = 595, float h = 842) {
  return {x0 / w, 1 - y1 / h, (x1 - x0) / w, (y1 - y0) / h};
}

}  // namespace folvane::test
