#include "textedit/stream_edit.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "contentcut/content_items.h"
#include "contentcut/glyph_cut.h"
#include "contentcut/rewrite_step.h"
#include "engine/page_tree_check.h"
#include "engine/pdfium_failure.h"
#include "merge/name_spelling.h"
#include "rewrite/object_snapshot.h"
#include "util/freed_memory.h"

namespace folvane::textedit {
namespace {

using contentcut::ShownStyle;
using engine::EngineError;
using engine::Result;

std::string number(double v) { return QPDFObjectHandle::newReal(v, 4, true).unparse(); }

// The text state a line written amid the content sets for itself: there
// the state of what was drawn before holds, where the end of the content
// has the initial one.
constexpr const char* kInitialTextState = "0 Tc 0 Tw 100 Tz 0 Ts\n";

// The one text object that draws a line: its words in one TJ, `gap`
// thousandths apart (line_gaps.h). `amid`: written amid the content, where
// every part of its style is set.
std::string line_object(const ShownStyle& style, const std::string& font, float size, const text::Matrix& m,
                        const EncodedLines& encoded, std::size_t line, double gap, bool amid) {
  std::string out = "q\nBT\n";
  if (!style.fill.empty()) out += style.fill + "\n";
  if (amid && style.fill.empty()) out += "0 g\n";
  if (style.render_mode != 0 || amid) out += std::to_string(style.render_mode) + " Tr\n";
  if (amid) out += kInitialTextState;
  out += merge::name_token(font) + " " + number(size) + " Tf\n";
  out += number(m.a) + " " + number(m.b) + " " + number(m.c) + " " + number(m.d) + " " + number(m.e) + " " +
         number(m.f) + " Tm\n";
  return out + spaced_words(encoded.words[line], encoded.space, encoded.gap, gap) + " TJ\nET\nQ\n";
}

// The style the new lines take: that of the show operator that lost the
// most glyphs, the first of equals.
const ShownStyle& dominant_style(const std::vector<ShownStyle>& styles) {
  return *std::max_element(styles.begin(), styles.end(),
                           [](const ShownStyle& a, const ShownStyle& b) { return a.glyphs < b.glyphs; });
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

// The request that cuts the glyphs of the page's text objects whose places
// among its text objects are `chosen`, and nothing else.
contentcut::CutRequest cut_of_objects(const std::set<std::size_t>& chosen) {
  contentcut::CutRequest request;
  const auto listed = [&chosen](const contentcut::ShowOperator& op) { return chosen.count(op.text_object) > 0; };
  request.choice.may_take = [listed](const contentcut::ShowOperator& op, const contentcut::Bounds&) {
    return listed(op);
  };
  request.choice.takes = [listed](const contentcut::ShowOperator& op, const contentcut::ShownGlyph&) {
    return listed(op);
  };
  request.choice.takes_whole = listed;
  request.glyphs_only = true;
  return request;
}

}  // namespace

Result<std::optional<StreamEdited>> write_in_stream(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                                    const StreamEdit& edit, const FontEncoded& lines) {
  if (auto loop = engine::page_tree_loop(api, doc)) return *loop;
  std::vector<std::uint32_t> removed = edit.removed;
  std::sort(removed.begin(), removed.end());
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());

  // The removed objects by their places among the page's text objects,
  // which are those of the show operators that drew them.
  // With nothing removed, the object the new lines take their text state
  // from is chosen instead, for a cut that is not written.
  const bool style_only = removed.empty() && edit.style_from.has_value();
  const std::vector<std::uint32_t> looked_at = style_only ? std::vector<std::uint32_t>{*edit.style_from} : removed;
  std::set<std::size_t> chosen;
  {
    auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(doc), edit.page);
    if (!page) return page.error();
    std::size_t text_objects = 0;
    const int count = api.FPDFPage_CountObjects(page.value().get());
    for (int i = 0; i < count; ++i) {
      pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.value().get(), i);
      const bool text = object && api.FPDFPageObj_GetType(object) == pdfium::FPDF_PAGEOBJ_TEXT;
      if (std::binary_search(looked_at.begin(), looked_at.end(), static_cast<std::uint32_t>(i))) {
        if (!text) return std::optional<StreamEdited>{};
        chosen.insert(text_objects);
      }
      if (text) ++text_objects;
    }
    if (chosen.size() != looked_at.size()) return std::optional<StreamEdited>{};
  }
  const contentcut::CutRequest request = cut_of_objects(chosen);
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
  // Where the new lines stand among the objects that stay: at the place of
  // the first object cut, else after them all.
  std::size_t first_new = before->shot.size();
  const auto change = [&](QPDF& pdf, QPDFPageObjectHelper page) {
    out.kept.added_fonts.clear();
    const auto content = contentcut::page_content(page);
    if (!content) return false;
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    auto cut = contentcut::cut_content(pdf, *content, resources, request);
    if (!cut || cut->operators.empty()) return false;
    // Every object chosen is drawn by a show operator that was cut.
    std::set<std::size_t> found;
    std::vector<ShownStyle> styles;
    for (const contentcut::CutOperator& op : cut->operators) {
      found.insert(op.op.text_object);
      styles.push_back(op.style);
    }
    if (found != chosen) return false;
    const ShownStyle& style = dominant_style(styles);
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
    // The new lines go where the first cut operator stood, so that what
    // was drawn over the old text stays over them; where that cannot be
    // done exactly, after the rest of the content.
    const auto new_lines = [&](bool amid) {
      std::string text;
      for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        if (!written_line(i)) continue;
        const EncodedLines& from = *encoding(i);
        // A line in a replacement font keeps that face's own gap, as the editor
        // shows it: the old gap was measured in another face.
        const double gap = !in_other(i) && i < edit.gaps.size() && edit.gaps[i] ? *edit.gaps[i] : from.gap.gap();
        text += line_object(style, in_other(i) ? font : style.font, edit.size, edit.placements[i], from, i, gap, amid);
      }
      return text;
    };
    std::string written;
    std::optional<std::string> amid;
    if (!shown.empty() && !style_only) amid = contentcut::inserted_at(*cut, cut->operators.front(), new_lines(true));
    if (style_only) {
      written = "q\n" + *content + "\nQ\n" + new_lines(false);
      first_new = before->shot.size();
    } else if (amid) {
      written = "q\n" + *amid + "\nQ\n";
      first_new = static_cast<std::size_t>(
          std::lower_bound(before->index.begin(), before->index.end(), removed.front()) - before->index.begin());
    } else {
      written = "q\n" + cut->content + "\nQ\n" + new_lines(false);
      first_new = before->shot.size();
    }
    out.kept.before = *content;
    page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, written));
    return true;
  };
  const auto holds = [&](pdfium::FPDF_DOCUMENT loaded) -> Result<bool> {
    auto after = page_shots(api, loaded, edit.page, {});
    if (!after) return after.error();
    if (after->shot.size() != before->shot.size() + shown.size()) return false;
    out.moved.clear();
    out.added.clear();
    for (std::size_t i = 0; i < before->shot.size(); ++i) {
      const std::size_t at = i < first_new ? i : i + shown.size();
      if (!rewrite::same_object(before->shot[i], after->shot[at], 0.01f)) return false;
      out.moved[before->index[i]] = after->index[at];
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const std::size_t at = first_new + i;
      if (after->shot[at].kind != pdfium::FPDF_PAGEOBJ_TEXT || after->shot[at].text != shown[i]) return false;
      out.added.push_back(after->index[at]);
    }
    out.kept.drawn_after = drawn(after.value());
    return true;
  };
  auto done = contentcut::rewrite_page(api, doc, edit.page, change, holds, "tekst");
  // The rewrite read and wrote the whole document.
  util::return_freed_memory();
  if (!done) return done.error();
  if (!done.value()) return std::optional<StreamEdited>{};
  return std::optional<StreamEdited>{std::move(out)};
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
  auto restored = contentcut::rewrite_page(api, doc, kept.page, change, holds, "tekst");
  util::return_freed_memory();
  return restored;
}

}  // namespace folvane::textedit
