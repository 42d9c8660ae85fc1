#include "lock/drawn_revision_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "engine/engine_command.h"
#include "engine/engine_doc.h"
#include "engine/engine_thread.h"
#include "engine/render_page.h"
#include "lock/drawn_changes.h"
#include "lock/lock_registry.h"

namespace folvane::lock {

using bridge::PdfSignatureCheck;
using engine::EngineDoc;
using pdfium::Pdfium;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;  // the background every page is drawn on

// Where the revision a valid signature covers ends: its byte range c + d,
// which the check of its octets found within the file.
std::size_t end_of(const RawSignature& s) {
  return static_cast<std::size_t>(s.byte_range[2] + s.byte_range[3]);
}

// Whether a signature is judged by its drawing: a valid one over less than
// the whole file.
bool judged_signature(PdfSignatureCheck check, const RawSignature& s, std::size_t file_size) {
  return check == PdfSignatureCheck::valid && end_of(s) < file_size;
}

// A widget of a later signature in pixels of the page drawn: [x0, x1) ×
// [y0, y1), and the end of the revision that signature covers.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::size_t signed_end = 0;
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint8_t> bytes;
  std::uint32_t at(int x, int y) const {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + (static_cast<std::size_t>(y) * w + x) * 4, 4);
    return v;
  }
};

// The page drawn at 72 dpi as the window draws it; false when it cannot be.
bool draw_page(const Pdfium& api, const EngineDoc& doc, pdfium::FPDF_PAGE page, Pixels& out) {
  const float width = api.FPDF_GetPageWidthF(page), height = api.FPDF_GetPageHeightF(page);
  if (!(width > 0) || !(height > 0) || width > engine::kMaxRenderSide || height > engine::kMaxRenderSide) return false;
  out.w = std::max(1, static_cast<int>(std::lround(width)));
  out.h = std::max(1, static_cast<int>(std::lround(height)));
  if (static_cast<std::uint64_t>(out.w) * out.h > engine::kMaxRenderPixels) return false;
  out.bytes.resize(static_cast<std::size_t>(out.w) * out.h * 4);
  return engine::draw_as_shown(api, doc, page, out.bytes.data(), out.w, out.h);
}

// A widget's rectangle in pixels of the page drawn w × h, a pixel wider on
// each side for the smoothing of its edges.
PixelRect pixel_rect(const Pdfium& api, pdfium::FPDF_PAGE page, int w, int h, const SignedWidget& widget) {
  int xs[2], ys[2];
  api.FPDF_PageToDevice(page, 0, 0, w, h, 0, widget.rect[0], widget.rect[1], &xs[0], &ys[0]);
  api.FPDF_PageToDevice(page, 0, 0, w, h, 0, widget.rect[2], widget.rect[3], &xs[1], &ys[1]);
  PixelRect r;
  r.x0 = std::clamp(std::min(xs[0], xs[1]) - 1, 0, w);
  r.x1 = std::clamp(std::max(xs[0], xs[1]) + 2, 0, w);
  r.y0 = std::clamp(std::min(ys[0], ys[1]) - 1, 0, h);
  r.y1 = std::clamp(std::max(ys[0], ys[1]) + 2, 0, h);
  return r;
}

bool blank(const Pixels& p, const PixelRect& r) {
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) {
      if (p.at(x, y) != kWhite) return false;
    }
  }
  return true;
}

// One signed revision judged against the file.
struct Revision {
  std::size_t end = 0;
  std::unique_ptr<EngineDoc> doc;
  std::optional<std::set<int>> pages;  // to judge; nothing: every page
  std::vector<std::pair<std::size_t, SignedWidget>> widgets;  // later signatures' (their end, widget)
  bool failed = false;
  std::set<std::size_t> relies_on;  // ends of later signatures whose widgets cover a difference

  bool judges(int page) const { return !failed && (!pages || pages->count(page)); }
};

}  // namespace

struct DrawnRevisionCheck::State {
  bridge::Bytes file;
  std::optional<std::string> password;
  std::vector<RawSignature> signatures;
  std::vector<PdfSignatureCheck> checks;
  bool started = false;
  bool abandoned = false;  // a step failed on its own (out of memory)
  std::unique_ptr<EngineDoc> whole;
  std::vector<Revision> revisions;  // by end, ascending
  std::vector<int> pages;           // to draw, ascending
  std::size_t next = 0;
  Pixels shown, signed_pixels;

  bool judged(std::size_t i) const {
    return judged_signature(checks[i], signatures[i], file.size());
  }

  void start(const Pdfium& api);
  void judge_page(const Pdfium& api, int page);
  void compare(const Pdfium& api, pdfium::FPDF_PAGE page, int index, Revision& r);
  std::vector<bool> verdict() const;
};

void DrawnRevisionCheck::State::start(const Pdfium& api) {
  started = true;
  // The valid signatures by the end of what they cover: those before the
  // end of the file are judged, the later ones' widgets may be left out.
  std::map<std::size_t, std::vector<std::int64_t>> valid;
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    if (checks[i] == PdfSignatureCheck::valid) valid.emplace(end_of(signatures[i]), signatures[i].byte_range);
  }
  auto loaded = engine::load_document(api, file, password);
  if (loaded) whole = std::move(loaded.value());
  const int count = whole ? whole->page_count() : 0;
  bool every_page = false;
  std::set<int> wanted;
  for (const auto& [end, range] : valid) {
    if (end >= file.size()) continue;
    Revision r;
    r.end = end;
    std::vector<LaterSignature> later;
    for (auto it = valid.upper_bound(end); it != valid.end(); ++it) later.push_back({it->second, it->first});
    DrawnChanges changes = drawn_changes(file, end, later);
    r.pages = std::move(changes.touched);
    for (std::size_t k = 0; k < later.size(); ++k) {
      for (const SignedWidget& w : changes.later_widgets[k]) r.widgets.emplace_back(later[k].end, w);
    }
    auto revision = engine::load_document(api, bridge::Bytes(file.begin(), file.begin() + end), password);
    if (revision && whole && revision.value()->page_count() == count) {
      r.doc = std::move(revision.value());
    } else {
      r.failed = true;
    }
    if (!r.failed && !r.pages) every_page = true;
    if (!r.failed && r.pages) wanted.insert(r.pages->begin(), r.pages->end());
    revisions.push_back(std::move(r));
  }
  if (every_page) {
    for (int p = 0; p < count; ++p) wanted.insert(p);
  }
  pages.assign(wanted.begin(), wanted.end());
}

void DrawnRevisionCheck::State::judge_page(const Pdfium& api, int index) {
  auto page = engine::doc_page(api, std::as_const(*whole), static_cast<bridge::u32>(index));
  const bool drawn = page && draw_page(api, *whole, page->get(), shown);
  for (Revision& r : revisions) {
    if (!r.judges(index)) continue;
    if (!drawn) {
      r.failed = true;
      continue;
    }
    compare(api, page->get(), index, r);
  }
}

// The revision's page against the file's, drawn into `shown`.
void DrawnRevisionCheck::State::compare(const Pdfium& api, pdfium::FPDF_PAGE page, int index, Revision& r) {
  auto own = engine::doc_page(api, std::as_const(*r.doc), static_cast<bridge::u32>(index));
  if (!own || !draw_page(api, *r.doc, own->get(), signed_pixels) || signed_pixels.w != shown.w ||
      signed_pixels.h != shown.h) {
    r.failed = true;
    return;
  }
  if (std::memcmp(shown.bytes.data(), signed_pixels.bytes.data(), shown.bytes.size()) == 0) return;
  // Where they differ, only a later signature's widget over what the
  // revision leaves blank may explain it.
  std::vector<PixelRect> allowed;
  for (const auto& [end, widget] : r.widgets) {
    if (widget.page != index) continue;
    PixelRect rect = pixel_rect(api, page, shown.w, shown.h, widget);
    rect.signed_end = end;
    if (blank(signed_pixels, rect)) allowed.push_back(rect);
  }
  const std::size_t row = static_cast<std::size_t>(shown.w) * 4;
  for (int y = 0; y < shown.h; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * row;
    if (std::memcmp(shown.bytes.data() + at, signed_pixels.bytes.data() + at, row) == 0) continue;
    for (int x = 0; x < shown.w; ++x) {
      if (shown.at(x, y) == signed_pixels.at(x, y)) continue;
      const auto by = std::find_if(allowed.begin(), allowed.end(), [&](const PixelRect& a) { return a.contains(x, y); });
      if (by == allowed.end()) {
        r.failed = true;
        return;
      }
      r.relies_on.insert(by->signed_end);
    }
  }
}

// From the latest revision back: one holds when its pages agree, and every
// later signature whose widget covers a difference holds as well.
std::vector<bool> DrawnRevisionCheck::State::verdict() const {
  std::map<std::size_t, bool> holds;
  for (auto r = revisions.rbegin(); r != revisions.rend(); ++r) {
    bool ok = started && !abandoned && !r->failed && next >= pages.size();
    for (std::size_t end : r->relies_on) {
      if (end < file.size()) ok = ok && holds.count(end) && holds.at(end);
    }
    holds[r->end] = ok;
  }
  std::vector<bool> out(signatures.size(), false);
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    if (judged(i)) out[i] = !holds.count(end_of(signatures[i])) || !holds.at(end_of(signatures[i]));
  }
  return out;
}

DrawnRevisionCheck::DrawnRevisionCheck(std::unique_ptr<State> state) : state_(std::move(state)) {}
DrawnRevisionCheck::~DrawnRevisionCheck() = default;

std::unique_ptr<DrawnRevisionCheck> DrawnRevisionCheck::needed(const bridge::Bytes& file,
                                                               const std::optional<std::string>& password,
                                                               const std::vector<RawSignature>& signatures,
                                                               const bridge::List<bridge::PdfSignatureInfo>& records) {
  // Most files are signed to their end: then nothing is copied for a check.
  bool any = false;
  for (std::size_t i = 0; i < signatures.size() && i < records.size() && !any; ++i) {
    any = judged_signature(records[i].check, signatures[i], file.size());
  }
  if (!any) return nullptr;
  auto state = std::make_unique<State>();
  state->file = file;
  state->password = password;
  state->signatures = signatures;
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    state->checks.push_back(i < records.size() ? records[i].check : PdfSignatureCheck::unreadable);
  }
  return std::unique_ptr<DrawnRevisionCheck>(new DrawnRevisionCheck(std::move(state)));
}

std::unique_ptr<DrawnRevisionCheck> DrawnRevisionCheck::needed(const bridge::Bytes& file,
                                                               const std::optional<std::string>& password,
                                                               const DistinctSignatures& signatures,
                                                               const bridge::List<bridge::PdfSignatureInfo>& records) {
  // Each field gets its own copy only when there is something to judge.
  bool any = false;
  for (std::size_t i = 0; i < signatures.of.size() && i < records.size() && !any; ++i) {
    any = judged_signature(records[i].check, signatures.values[signatures.of[i]], file.size());
  }
  if (!any) return nullptr;
  return needed(file, password, spread(signatures.values, signatures.of), records);
}

bool DrawnRevisionCheck::step(const Pdfium& api) {
  State& s = *state_;
  if (!s.started) {
    s.start(api);
  } else if (s.next < s.pages.size()) {
    s.judge_page(api, s.pages[s.next++]);
  }
  return s.next < s.pages.size();
}

std::vector<bool> DrawnRevisionCheck::changed_after() const { return state_->verdict(); }

void DrawnRevisionCheck::abandon() { state_->abandoned = true; }

std::vector<bool> drawn_changed_after(const Pdfium& api, const bridge::Bytes& file,
                                      const std::vector<RawSignature>& signatures,
                                      const bridge::List<bridge::PdfSignatureInfo>& records) {
  auto check = DrawnRevisionCheck::needed(file, std::nullopt, signatures, records);
  if (!check) return {};
  while (check->step(api)) {
  }
  return check->changed_after();
}

namespace {

// One step of the check as an engine job, which sends the next.
class DrawnStep final : public engine::Job {
 public:
  DrawnStep(std::uint64_t ticket, std::unique_ptr<DrawnRevisionCheck> check)
      : ticket_(ticket), check_(std::move(check)) {}

  void run(EngineDoc*, const Pdfium& api) noexcept override {
    if (!drawn_check_wanted(ticket_)) return;
    bool more = false;
    try {
      more = check_->step(api);
    } catch (...) {
      // Out of memory: what is not judged does not hold.
      check_->abandon();
      more = false;
    }
    if (more) {
      send(ticket_, std::move(check_));
    } else {
      settle_drawn_check(ticket_, check_->changed_after());
    }
  }

  static void send(std::uint64_t ticket, std::unique_ptr<DrawnRevisionCheck> check) {
    const std::vector<bool> unjudged = check->changed_after();
    if (engine::send_command(engine::RunJob{0, std::make_unique<DrawnStep>(ticket, std::move(check))})) {
      settle_drawn_check(ticket, unjudged);
    }
  }

 private:
  std::uint64_t ticket_;
  std::unique_ptr<DrawnRevisionCheck> check_;
};

}  // namespace

void check_drawn_later(std::uint64_t ticket, std::unique_ptr<DrawnRevisionCheck> check) {
  if (!check || ticket == 0) return;
  await_drawn_check(ticket);
  DrawnStep::send(ticket, std::move(check));
}

}  // namespace folvane::lock
