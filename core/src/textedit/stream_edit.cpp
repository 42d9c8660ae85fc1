#include "textedit/stream_edit.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>
#include <memory>

#include "contentcut/content_items.h"
#include "contentcut/glyph_cut.h"
#include "engine/page_tree_check.h"
#include "engine/pdfium_failure.h"
#include "lock/qpdf_io.h"
#include "merge/name_spelling.h"
#include "rewrite/object_snapshot.h"
#include "save/pdfium_save.h"
#include "textedit/line_objects.h"

namespace folvane::textedit {
namespace {

using engine::EngineError;
using engine::Result;

std::string number(double v) { return QPDFObjectHandle::newReal(v, 4, true).unparse(); }

// The one text object that draws a line: its words in one TJ, `gap`
// thousandths apart (line_gaps.h).
std::string line_object(const redact::ShownStyle& style, const std::string& font, float size, const text::Matrix& m,
                        const EncodedLines& encoded, std::size_t line, double gap) {
  std::string out = "q\nBT\n";
  if (!style.fill.empty()) out += style.fill + "\n";
  if (style.render_mode != 0) out += std::to_string(style.render_mode) + " Tr\n";
  out += merge::name_token(font) + " " + number(size) + " Tf\n";
  out += number(m.a) + " " + number(m.b) + " " + number(m.c) + " " + number(m.d) + " " + number(m.e) + " " +
         number(m.f) + " Tm\n";
  return out + spaced_words(encoded.words[line], encoded.space, encoded.gap, gap) + " TJ\nET\nQ\n";
}

// The style the new lines take: that of the show operator that lost the
// most glyphs, the first of equals.
const redact::ShownStyle& dominant_style(const std::vector<redact::ShownStyle>& styles) {
  return *std::max_element(styles.begin(), styles.end(),
                           [](const redact::ShownStyle& a, const redact::ShownStyle& b) { return a.glyphs < b.glyphs; });
}

// The bytes the document is read from when PDFium's copy holds nothing
// more, else PDFium's save of it (into `saved`).
Result<const bridge::Bytes*> document_bytes(const pdfium::Pdfium& api, engine::EngineDoc& doc, bridge::Bytes& saved) {
  if (const bridge::Bytes* current = doc.current_bytes()) return current;
  auto written = save::pdfium_save(api, doc);
  if (!written) return written.error();
  saved = std::move(written.value());
  return &saved;
}

struct Shots {
  std::vector<std::uint32_t> index;
  std::vector<rewrite::ObjectShot> shot;
};

// The page's objects but those of `skipped` and text objects that show no
// visible character.
Result<Shots> page_shots(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document, std::uint32_t page_index,
                         const std::vector<std::uint32_t>& skipped) {
  pdfium::FPDF_PAGE raw = api.FPDF_LoadPage(document, static_cast<int>(page_index));
  if (!raw) return engine::engine_error_from_pdfium("pagina kan niet worden geladen");
  engine::LoadedPage page(api, raw);
  pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(raw));
  if (!text_page) return engine::engine_error_from_pdfium("tekstpagina kan niet worden geladen");
  Shots out;
  std::vector<rewrite::ObjectShot> all = rewrite::snapshot_objects(api, raw, text_page.get());
  for (std::uint32_t i = 0; i < all.size(); ++i) {
    if (std::binary_search(skipped.begin(), skipped.end(), i)) continue;
    if (all[i].kind == pdfium::FPDF_PAGEOBJ_TEXT && all[i].text.empty()) continue;
    out.index.push_back(i);
    out.shot.push_back(std::move(all[i]));
  }
  return out;
}

// What the page's objects draw, one line per object: kind, bounds to a
// tenth of a point, characters.
std::string drawn(const Shots& shots) {
  std::string out;
  for (const rewrite::ObjectShot& shot : shots.shot) {
    out += std::to_string(shot.kind);
    if (shot.bounds) {
      for (float v : *shot.bounds) out += " " + std::to_string(static_cast<long>(std::lround(v * 10)));
    }
    out += " :";
    for (char32_t c : shot.text) out += " " + std::to_string(static_cast<unsigned long>(c));
    out += "\n";
  }
  return out;
}

// The document with the page changed by `change` (given the qpdf copy and
// the page; false: nothing to do), written, read back and checked by
// `holds` (given the loaded copy) before it takes the document's place.
template <typename Change, typename Holds>
Result<bool> rewritten(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page_index, Change change,
                       Holds holds) {
  bridge::Bytes saved;
  auto current = document_bytes(api, doc, saved);
  if (!current) return current.error();
  const bridge::Bytes& bytes = **current;
  bridge::Bytes written;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("tekst", reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                          doc.password() ? doc.password()->c_str() : nullptr);
    std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
    if (all.size() != static_cast<std::size_t>(doc.page_count())) return false;
    if (!change(pdf, all.at(page_index))) return false;
    // Streams that are not new are copied as they are stored.
    written = lock::write_pdf(pdf, bytes.size() + 65536, [](QPDFWriter& w) {
      w.setCompressStreams(true);
      w.setDecodeLevel(qpdf_dl_none);
    });
  } catch (const std::exception&) {
    return false;
  }
  pdfium::ScopedDocument loaded(api, api.FPDF_LoadMemDocument64(written.data(), written.size(),
                                                                doc.password() ? doc.password()->c_str() : nullptr));
  if (!loaded || api.FPDF_GetPageCount(loaded.get()) != doc.page_count()) return false;
  auto held = holds(loaded.get());
  if (!held) return held.error();
  if (!held.value()) return false;
  doc.replace_document(loaded.release(), std::move(written));
  doc.mark_changed_in_bytes();
  return true;
}

}  // namespace

Result<std::optional<StreamEdited>> write_in_stream(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                    const StreamEdit& edit, const FontEncoded& lines) {
  if (auto loop = engine::page_tree_loop(api, doc)) return *loop;
  std::vector<std::uint32_t> removed = edit.removed;
  std::sort(removed.begin(), removed.end());
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());

  // The areas that take the removed objects' glyphs, by their centres;
  // with none, the area the new lines' text state is read from.
  std::vector<redact::RedactArea> areas, style_area;
  {
    auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), edit.page);
    if (!page) return page.error();
    for (std::uint32_t index : removed) {
      const auto box = text_cut_box(api, api.FPDFPage_GetObject(page.value().get(), static_cast<int>(index)));
      if (!box) return std::optional<StreamEdited>{};
      areas.push_back({(*box)[0], (*box)[1], (*box)[2], (*box)[3], true});
    }
    if (areas.empty() && edit.style_from) {
      const auto box = text_cut_box(api, api.FPDFPage_GetObject(page.value().get(), static_cast<int>(*edit.style_from)));
      if (!box) return std::optional<StreamEdited>{};
      style_area.push_back({(*box)[0], (*box)[1], (*box)[2], (*box)[3], true});
    }
  }
  auto before = page_shots(api, doc.document(), edit.page, removed);
  if (!before) return before.error();
  auto whole = page_shots(api, doc.document(), edit.page, {});
  if (!whole) return whole.error();

  // Per line, the encoding it is written in.
  const auto encoding = [&](std::size_t i) -> const EncodedLines* {
    const bool replaced = i < lines.replaced.size() && lines.replaced[i];
    const std::optional<EncodedLines>& from = replaced ? lines.other : lines.own;
    return from && i < from->words.size() ? &*from : nullptr;
  };
  const auto in_other = [&](std::size_t i) { return lines.other && encoding(i) == &*lines.other; };
  // The lines written: neither kept nor blank.
  const auto written_line = [&](std::size_t i) {
    return i < edit.placements.size() && encoding(i) && !(i < edit.keep.size() && edit.keep[i]) &&
           !rewrite::visible_chars(lines.lines[i]).empty();
  };
  std::vector<std::u32string> shown;
  for (std::size_t i = 0; i < lines.lines.size(); ++i) {
    if (written_line(i)) shown.push_back(rewrite::visible_chars(lines.lines[i]));
  }
  StreamEdited out;
  out.kept.page = edit.page;
  out.kept.drawn_before = drawn(whole.value());
  // The scratch document a replacement font is copied from: its streams are
  // read when the copy is written.
  std::unique_ptr<QPDF> scratch;
  const auto change = [&](QPDF& pdf, QPDFPageObjectHelper page) {
    const auto content = redact::page_content(page);
    if (!content) return false;
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    auto cut = redact::cut_text_only(pdf, *content, resources, areas);
    // Nothing cut: the text state is read from a cut that is not written.
    const auto styled = style_area.empty() ? cut : redact::cut_text_only(pdf, *content, resources, style_area);
    if (!cut || !styled || styled->styles.empty()) return false;
    const redact::ShownStyle& style = dominant_style(styled->styles);
    std::string font = style.font;
    bool replaced = false;
    for (std::size_t i = 0; i < lines.lines.size(); ++i) replaced = replaced || (written_line(i) && in_other(i));
    if (replaced) {
      // The replacement font, copied from the scratch document PDFium
      // wrote, under a name the page does not use.
      scratch = std::make_unique<QPDF>();
      scratch->setSuppressWarnings(true);
      const EncodedLines& other = *lines.other;
      scratch->processMemoryFile("klad", reinterpret_cast<const char*>(other.scratch.data()), other.scratch.size());
      std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*scratch).getAllPages();
      if (pages.empty()) return false;
      QPDFObjectHandle theirs = pages.front().getAttribute("/Resources", false);
      theirs = theirs.isDictionary() ? theirs.getKey("/Font") : QPDFObjectHandle::newNull();
      theirs = theirs.isDictionary() ? theirs.getKey(other.font_resource) : QPDFObjectHandle::newNull();
      if (!theirs.isDictionary()) return false;
      if (!theirs.isIndirect()) theirs = scratch->makeIndirectObject(theirs);
      QPDFObjectHandle own = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
      QPDFObjectHandle fonts = own.getKey("/Font");
      fonts = fonts.isDictionary() ? fonts.shallowCopy() : QPDFObjectHandle::newDictionary();
      for (int n = 1; font == style.font || fonts.hasKey(font); ++n) font = "/FvT" + std::to_string(n);
      fonts.replaceKey(font, pdf.copyForeignObject(theirs));
      own.replaceKey("/Font", fonts);
      page.getObjectHandle().replaceKey("/Resources", own);
      out.kept.added_fonts.push_back(font);
    }
    std::string written = "q\n" + cut->content + "\nQ\n";
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
      if (!written_line(i)) continue;
      const EncodedLines& from = *encoding(i);
      const double gap = i < edit.gaps.size() && edit.gaps[i] ? *edit.gaps[i] : from.gap.gap();
      written += line_object(style, in_other(i) ? font : style.font, edit.size, edit.placements[i], from, i, gap);
    }
    out.kept.before = *content;
    page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, written));
    return true;
  };
  const auto holds = [&](pdfium::FPDF_DOCUMENT loaded) -> Result<bool> {
    auto after = page_shots(api, loaded, edit.page, {});
    if (!after) return after.error();
    if (after->shot.size() != before->shot.size() + shown.size()) return false;
    for (std::size_t i = 0; i < before->shot.size(); ++i) {
      if (!rewrite::same_object(before->shot[i], after->shot[i], 0.01f)) return false;
      out.moved[before->index[i]] = after->index[i];
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const std::size_t at = before->shot.size() + i;
      if (after->shot[at].kind != pdfium::FPDF_PAGEOBJ_TEXT || after->shot[at].text != shown[i]) return false;
      out.added.push_back(after->index[at]);
    }
    out.kept.drawn_after = drawn(after.value());
    return true;
  };
  auto done = rewritten(api, doc, edit.page, change, holds);
  if (!done) return done.error();
  if (!done.value()) return std::optional<StreamEdited>{};
  return std::optional<StreamEdited>{std::move(out)};
}

Result<bool> rewrite_page_with_qpdf(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page,
                                    const QpdfPageChange& change, const WrittenHolds& holds) {
  return rewritten(api, doc, page, change, holds);
}

Result<bool> restore_page_content(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                  const engine::KeptPageContent& kept) {
  if (auto loop = engine::page_tree_loop(api, doc)) return *loop;
  auto now = page_shots(api, doc.document(), kept.page, {});
  if (!now) return now.error();
  if (drawn(now.value()) != kept.drawn_after) return false;
  const auto change = [&](QPDF& pdf, QPDFPageObjectHelper page) {
    if (!kept.added_fonts.empty()) {
      QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
      QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
      if (!fonts.isDictionary()) return false;
      for (const std::string& name : kept.added_fonts) fonts.removeKey(name);
    }
    page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, kept.before));
    return true;
  };
  const auto holds = [&](pdfium::FPDF_DOCUMENT loaded) -> Result<bool> {
    auto back = page_shots(api, loaded, kept.page, {});
    if (!back) return back.error();
    return drawn(back.value()) == kept.drawn_before;
  };
  return rewritten(api, doc, kept.page, change, holds);
}

}  // namespace folvane::textedit
