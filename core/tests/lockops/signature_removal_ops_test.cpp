// Taking signatures off and putting them back (ids 40 and 45), on the
// registries directly.
#include <gtest/gtest.h>

#include "bridge/bodies.h"
#include "lock/lock_registry.h"

namespace folvane::api {
namespace {

// Puts one document in the lock registries as sealed, with a single signature. The tests then call
// pdf_remove_signatures and pdf_restore_signatures by id alone and read the result back through
// lock_level and signature_state. Nothing here clears an entry afterwards, so each test uses ids
// of its own.
void register_signed(u32 doc, bool removable) {
  lock::raise_lock(doc, PdfLock::sealed);
  lock::register_signatures(doc, {PdfSignatureInfo{"Jan", std::nullopt, "Akkoord"}}, removable, false);
}

// The rows share document 1 and must run in this order, because each starts from the state the
// previous one left. Removing twice succeeds both times, while a restore needs a removal before it
// and uses it up.
TEST(RemoveAndRestore, Sequence) {
  register_signed(1, true);
  const struct {
    const char* step;
    bool remove;
    std::optional<PdfLock> answer;
    const char* error;
    PdfLock level_after;
    bool removed_after;
  } steps[] = {
      {"restore before any removal", false, std::nullopt, "PDF-fout: er is geen handtekening om terug te zetten",
       PdfLock::sealed, false},
      {"remove", true, PdfLock::none, nullptr, PdfLock::none, true},
      {"remove again", true, PdfLock::none, nullptr, PdfLock::none, true},
      {"restore", false, PdfLock::sealed, nullptr, PdfLock::sealed, false},
      {"second restore", false, std::nullopt, "PDF-fout: er is geen handtekening om terug te zetten", PdfLock::sealed,
       false},
  };
  for (const auto& s : steps) {
    const Outcome<PdfLock> out = s.remove ? pdf_remove_signatures(1) : pdf_restore_signatures(1);
    // A row without an answer expects a refusal. Only then is its error text read, so the null in
    // the successful rows is never compared.
    if (s.answer) {
      ASSERT_TRUE(out.ok()) << s.step << ": " << out.error();
      EXPECT_EQ(out.value(), *s.answer) << s.step;
    } else {
      ASSERT_FALSE(out.ok()) << s.step;
      EXPECT_EQ(out.error(), s.error) << s.step;
    }
    EXPECT_EQ(lock::lock_level(1), s.level_after) << s.step;
    EXPECT_EQ(lock::signature_state(1).removed, s.removed_after) << s.step;
    // The signature stays listed even while removed is true; only the flag and the level change.
    EXPECT_EQ(lock::signature_state(1).signatures.size(), 1u) << s.step;
  }
}

TEST(RemoveAndRestore, Refusals) {
  register_signed(2, false);  // the file was encrypted
  const struct {
    const char* what;
    u32 doc;
    const char* error;
  } cases[] = {
      {"no signature entry", 3, "PDF-fout: dit document heeft geen digitale handtekening"},
      {"not removable", 2,
       "PDF-fout: dit document is verzegeld: de handtekening kan er niet af en het kan niet worden gewijzigd"},
  };
  for (const auto& c : cases) {
    // Document 3 was never registered, and its level still reads as none afterwards.
    const Outcome<PdfLock> out = pdf_remove_signatures(c.doc);
    ASSERT_FALSE(out.ok()) << c.what;
    EXPECT_EQ(out.error(), c.error) << c.what;
  }
  EXPECT_EQ(lock::lock_level(2), PdfLock::sealed) << "a refusal changes nothing";
  EXPECT_FALSE(lock::signature_state(2).removed);
  EXPECT_EQ(lock::lock_level(3), PdfLock::none);
}

}  // namespace
}  // namespace folvane::api
