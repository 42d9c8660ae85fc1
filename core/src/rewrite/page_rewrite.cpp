#include "rewrite/page_rewrite.h"

#include <algorithm>

#include "engine/pdfium_failure.h"
#include "pdfium/wide_string.h"
#include "rewrite/object_snapshot.h"
#include "save/pdfium_save.h"

namespace folvane::rewrite {
namespace {

using engine::EngineError;
using engine::Result;
using pdfium::Pdfium;

constexpr float kBoundsTolerance = 0.5f;

std::vector<std::uint32_t> descending_unique(std::vector<std::uint32_t> v) {
  std::sort(v.begin(), v.end(), std::greater<>());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

struct ClosePage {
  const Pdfium* api;
  pdfium::FPDF_PAGE page;
  ~ClosePage() {
    if (page) api->FPDF_ClosePage(page);
  }
};

// Re-texts, removes and appends on `page`; the indices of the appended
// objects. Nothing is checked here that the caller has not checked before.
Result<std::vector<std::uint32_t>> apply_change(const Pdfium& api, pdfium::FPDF_PAGE page, const PageChange& change,
                                                std::vector<NewObject>& objects) {
  for (const auto& [index, text] : change.retexted) {
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(index));
    const std::vector<unsigned short> wide = pdfium::wide_string(text);
    if (!object || !api.FPDFText_SetText(object, wide.data())) {
      return engine::engine_error_from_pdfium("tekst kan niet worden gezet");
    }
  }
  for (std::uint32_t index : descending_unique(change.removed)) {
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(index));
    if (!object || !api.FPDFPage_RemoveObject(page, object)) {
      return engine::engine_error_from_pdfium("object " + std::to_string(index) + " kan niet worden verwijderd");
    }
    api.FPDFPageObj_Destroy(object);
  }
  std::vector<std::uint32_t> added;
  for (NewObject& o : objects) {
    api.FPDFPage_InsertObject(page, o.object.release());
    added.push_back(static_cast<std::uint32_t>(api.FPDFPage_CountObjects(page) - 1));
  }
  return added;
}

// What the rewritten copy must show: the objects that stay, in order, then
// the re-texted and new text objects by their text.
Verdict judge(const std::vector<ObjectShot>& before, const PageChange& change,
              const std::vector<std::optional<std::string>>& new_texts, const std::vector<ObjectShot>& after) {
  std::vector<std::uint32_t> removed = change.removed;
  std::sort(removed.begin(), removed.end());
  std::vector<std::pair<std::uint32_t, const std::string*>> retexted;
  for (const auto& [index, text] : change.retexted) retexted.emplace_back(index, &text);

  // Expected objects after the change: (shot to equal) or (text to read).
  struct Expected {
    const ObjectShot* same = nullptr;
    int kind = 0;
    const std::string* text = nullptr;
  };
  std::vector<Expected> expected;
  for (std::uint32_t i = 0; i < before.size(); ++i) {
    if (std::binary_search(removed.begin(), removed.end(), i)) continue;
    const auto re = std::find_if(retexted.begin(), retexted.end(), [i](const auto& r) { return r.first == i; });
    if (re != retexted.end()) {
      expected.push_back({nullptr, before[i].kind, re->second});
    } else {
      expected.push_back({&before[i], before[i].kind, nullptr});
    }
  }
  for (const std::optional<std::string>& text : new_texts) {
    expected.push_back({nullptr, -2, text ? &*text : nullptr});
  }
  if (expected.size() != after.size()) return Verdict::content_lost;

  bool text_shown = true;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    if (e.same) {
      if (!same_object(*e.same, after[i], kBoundsTolerance)) return Verdict::content_lost;
      continue;
    }
    if (e.text) {
      if (after[i].kind != pdfium::FPDF_PAGEOBJ_TEXT) return Verdict::content_lost;
      if (after[i].text != visible_chars(*e.text)) text_shown = false;
    } else if (e.kind != -2 && after[i].kind != e.kind) {
      return Verdict::content_lost;
    }
  }
  return text_shown ? Verdict::done : Verdict::text_not_shown;
}

Result<std::vector<NewObject>> build_objects(const Pdfium& api, const PageChange& change, RewriteTarget& target) {
  if (!change.build) return std::vector<NewObject>{};
  return change.build(api, target);
}

// The change made on a copy of the page; the verdict on the copy read back.
Result<Verdict> rehearse(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                         const PageChange& change) {
  bridge::Bytes written;
  std::vector<ObjectShot> before;
  std::vector<std::optional<std::string>> new_texts;
  {
    pdfium::ScopedDocument scratch(api, api.FPDF_CreateNewDocument());
    if (!scratch) return engine::engine_error_from_pdfium("kladdocument kan niet worden gemaakt");
    std::vector<int> imported{static_cast<int>(page_index)};
    for (std::uint32_t p : change.font_pages) {
      if (p != page_index) imported.push_back(static_cast<int>(p));
    }
    if (!api.FPDF_ImportPagesByIndex(scratch.get(), doc.document(), imported.data(), imported.size(), 0)) {
      return engine::engine_error_from_pdfium("pagina kan niet worden gekopieerd");
    }
    std::optional<RewriteTarget> target;
    {
      ClosePage copy{&api, api.FPDF_LoadPage(scratch.get(), 0)};
      if (!copy.page) return engine::engine_error_from_pdfium("kopie van de pagina kan niet worden geladen");
      {
        pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(copy.page));
        before = snapshot_objects(api, copy.page, text_page.get());
      }
      target.emplace(api, scratch.get(), copy.page, nullptr);
      auto built = build_objects(api, change, *target);
      if (!built) return built.error();
      for (const NewObject& o : built.value()) new_texts.push_back(o.text);
      // Objects the page has not taken over go before the copy closes.
      auto applied = apply_change(api, copy.page, change, built.value());
      if (!applied) return applied.error();
      if (!api.FPDFPage_GenerateContent(copy.page)) {
        return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
      }
    }
    auto saved = save::pdfium_save(api, scratch.get(), 1 << 16);
    target.reset();  // closes the copy's fonts before the copy itself
    if (!saved) return saved.error();
    written = std::move(saved.value());
  }
  pdfium::ScopedDocument reread(api, api.FPDF_LoadMemDocument64(written.data(), written.size(), nullptr));
  if (!reread) return Verdict::content_lost;
  ClosePage page{&api, api.FPDF_LoadPage(reread.get(), 0)};
  if (!page.page) return Verdict::content_lost;
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.page));
  const std::vector<ObjectShot> after = snapshot_objects(api, page.page, text_page.get());
  return judge(before, change, new_texts, after);
}

}  // namespace

RewriteTarget::~RewriteTarget() {
  for (pdfium::FPDF_FONT font : fonts_) api_->FPDFFont_Close(font);
}

void RewriteTarget::keep_font(pdfium::FPDF_FONT font) {
  if (!font) return;
  if (owner_) {
    owner_->adopt_font(font);
  } else {
    fonts_.push_back(font);
  }
}

Result<Rewritten> rewrite_page(const Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index,
                               const PageChange& change) {
  if (page_index >= static_cast<std::uint32_t>(std::max(doc.page_count(), 0))) {
    return EngineError::page_missing(page_index);
  }
  auto verdict = rehearse(api, doc, page_index, change);
  if (!verdict) return verdict.error();
  if (verdict.value() != Verdict::done) return Rewritten{verdict.value(), {}};

  auto page = engine::doc_page(api, doc, page_index);
  if (!page) return page.error();
  RewriteTarget target(api, doc.document(), page.value().get(), &doc);
  auto built = build_objects(api, change, target);
  if (!built) return built.error();
  auto added = apply_change(api, page.value().get(), change, built.value());
  page.value().mark_changed();
  if (!added) return added.error();
  if (!api.FPDFPage_GenerateContent(page.value().get())) {
    return engine::engine_error_from_pdfium("pagina-inhoud kan niet worden geschreven");
  }
  return Rewritten{Verdict::done, std::move(added.value())};
}

}  // namespace folvane::rewrite
