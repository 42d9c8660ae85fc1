#include "contentcut/content_cutter.h"

#include <algorithm>
#include <cmath>

#include <qpdf/Buffer.hh>

#include "contentcut/content_writing.h"
#include "merge/name_spelling.h"

namespace folvane::contentcut {
namespace {

// The image's samples, decoded, when they are 8-bit samples of a gray,
// RGB or CMYK space (direct or ICC-based) without a /Decode or /Mask:
// the samples and their number per pixel.
std::optional<std::pair<std::string, int>> plain_samples(QPDFObjectHandle image) {
  QPDFObjectHandle dict = image.getDict();
  if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue()) return std::nullopt;
  if (!dict.getKey("/Decode").isNull() || !dict.getKey("/Mask").isNull()) return std::nullopt;
  const auto bits = num(dict.getKey("/BitsPerComponent"));
  if (!bits || *bits != 8) return std::nullopt;
  QPDFObjectHandle space = dict.getKey("/ColorSpace");
  int components = 0;
  if (space.isName()) {
    const std::string n = space.getName();
    components = n == "/DeviceGray" ? 1 : n == "/DeviceRGB" ? 3 : n == "/DeviceCMYK" ? 4 : 0;
  } else if (space.isArray() && space.getArrayNItems() == 2 && space.getArrayItem(0).isNameAndEquals("/ICCBased") &&
             space.getArrayItem(1).isStream()) {
    const auto n = num(space.getArrayItem(1).getDict().getKey("/N"));
    components = n && (*n == 1 || *n == 3 || *n == 4) ? static_cast<int>(*n) : 0;
  }
  if (components == 0) return std::nullopt;
  const auto width = num(dict.getKey("/Width")), height = num(dict.getKey("/Height"));
  if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
  try {
    auto data = image.getStreamData(qpdf_dl_all);
    std::string samples(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    if (samples.size() < static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * components) {
      return std::nullopt;
    }
    return std::pair<std::string, int>{std::move(samples), components};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// A form drawn where an area is gets its text cut as the page's: when it
// loses glyphs, a cut copy is drawn instead under a new name, and a name
// whose every draw was replaced leaves the resources.
bool Cutter::form(const std::string& name, std::optional<std::string>& replaced) {
  QPDFObjectHandle listed = resources_.isDictionary() ? resources_.getKey("/XObject") : QPDFObjectHandle::newNull();
  QPDFObjectHandle x = listed.isDictionary() ? listed.getKey(name) : QPDFObjectHandle::newNull();
  if (!x.isStream()) return true;
  QPDFObjectHandle dict = x.getDict();
  QPDFObjectHandle subtype = dict.getKey("/Subtype");
  if (subtype.isName() && subtype.getName() == "/Image") return image(name, x, replaced);
  if (!subtype.isName() || subtype.getName() != "/Form") return true;
  ++form_draws_[name].first;
  // A form that draws itself (through others perhaps), which the format
  // forbids: PDFium draws it again within itself as deep as it nests forms,
  // other readers once. A reading walks it once. A cut drops that draw from
  // the copies it makes, where it would draw the uncut original, and its
  // name from their resources; every form around it is then copied too.
  const bool drawing_itself = std::find(within_.begin(), within_.end(), x.getObjGen()) != within_.end();
  if (x.isIndirect() && drawing_itself) {
    if (!request_.reads_forms) {
      replaced = std::string();
      ++out_.dropped_draws;
      ++form_draws_[name].second;
    }
    return true;
  }
  if (nesting_ >= 8) return request_.reads_forms;
  Matrix m;
  if (QPDFObjectHandle given = dict.getKey("/Matrix"); given.isArray() && given.getArrayNItems() == 6) {
    double* fields[6] = {&m.a, &m.b, &m.c, &m.d, &m.e, &m.f};
    for (int i = 0; i < 6; ++i) {
      if (auto v = num(given.getArrayItem(i))) *fields[i] = *v;
    }
  }
  Placing inner = state_;
  inner.ctm = times(m, state_.ctm);
  if (QPDFObjectHandle bbox = dict.getKey("/BBox"); bbox.isArray() && bbox.getArrayNItems() == 4) {
    double v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) v[i] = num(bbox.getArrayItem(i)).value_or(0);
    double l = INFINITY, b = INFINITY, r = -INFINITY, t = -INFINITY;
    for (double x0 : {v[0], v[2]}) {
      for (double y0 : {v[1], v[3]}) {
        const double X = x0 * inner.ctm.a + y0 * inner.ctm.c + inner.ctm.e;
        const double Y = x0 * inner.ctm.b + y0 * inner.ctm.d + inner.ctm.f;
        l = std::min(l, X), r = std::max(r, X), b = std::min(b, Y), t = std::max(t, Y);
      }
    }
    const bool near = std::any_of(request_.drawing_areas.begin(), request_.drawing_areas.end(), [&](const Rect& a) {
      return std::min(r, static_cast<double>(a.right)) > std::max(l, static_cast<double>(a.left)) &&
             std::min(t, static_cast<double>(a.top)) > std::max(b, static_cast<double>(a.bottom));
    });
    if (!near && !request_.reads_forms) return true;
  }
  std::string content;
  try {
    auto data = x.getStreamData(qpdf_dl_generalized);
    content.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  } catch (const std::exception&) {
    return false;
  }
  QPDFObjectHandle own = dict.getKey("/Resources");
  auto items = parse_content_items(content);
  if (!items) return false;
  Cutter cutter(*pdf_, own.isDictionary() ? own : resources_, request_, inner, nesting_ + 1);
  cutter.within_ = within_;
  cutter.within_.push_back(x.getObjGen());
  auto cut = cutter.run(content, *items);
  image_refused_ = image_refused_ || cutter.image_refused();
  if (!cut) return cutter.image_refused();
  out_.unplaced = out_.unplaced || cut->unplaced;
  out_.removed_at.insert(out_.removed_at.end(), cut->removed_at.begin(), cut->removed_at.end());
  if (cut->removed == 0 && cut->cut_drawings == 0 && cut->dropped_draws == 0) return true;
  out_.removed += cut->removed;
  out_.cut_drawings += cut->cut_drawings;
  out_.dropped_draws += cut->dropped_draws;
  QPDFObjectHandle copy = stream_copy(x, cut->content);
  if (own.isDictionary() && cutter.resources_changed()) copy.getDict().replaceKey("/Resources", cutter.resources());
  replaced = draw_instead(name, copy);
  return true;
}

// A new stream of the data with the dictionary of `original` (its
// filters dropped: the data is decoded).
QPDFObjectHandle Cutter::stream_copy(QPDFObjectHandle original, std::string data) {
  QPDFObjectHandle copy = QPDFObjectHandle::newStream(pdf_, std::move(data));
  for (const auto& [key, value] : original.getDict().ditems()) {
    if (key != "/Length" && key != "/Filter" && key != "/DecodeParms") copy.getDict().replaceKey(key, value);
  }
  return copy;
}

// The XObject `copy` listed under a new name for one draw of `name`: the
// operator that draws it.
std::string Cutter::draw_instead(const std::string& name, QPDFObjectHandle copy) {
  std::string fresh;
  for (int n = 1; fresh.empty() || xobjects().hasKey(fresh); ++n) fresh = name + "_r" + std::to_string(n);
  xobjects().replaceKey(fresh, copy);
  ++form_draws_[name].second;
  return merge::name_token(fresh) + " Do";
}

// Whether the unit square, where the current matrix draws an image, meets
// an area.
bool Cutter::unit_square_meets() const {
  const Matrix& m = state_.ctm;
  double l = INFINITY, b = INFINITY, r = -INFINITY, t = -INFINITY;
  for (const double u : {0.0, 1.0}) {
    for (const double v : {0.0, 1.0}) {
      const double x = u * m.a + v * m.c + m.e, y = u * m.b + v * m.d + m.f;
      l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
    }
  }
  return std::any_of(request_.drawing_areas.begin(), request_.drawing_areas.end(), [&](const Rect& a) {
    return std::min(r, static_cast<double>(a.right)) - std::max(l, static_cast<double>(a.left)) > 1e-3 &&
           std::min(t, static_cast<double>(a.top)) - std::max(b, static_cast<double>(a.bottom)) > 1e-3;
  });
}

// The pixels of an image drawn by the current matrix that lie under the
// areas (with the cells they touch), set to `value` in each of its
// `components`; false when none is.
bool Cutter::cover_pixels(std::string& samples, int components, int width, int height, unsigned char value,
                  bool cmyk_black) const {
  const Matrix& m = state_.ctm;
  const double det = m.a * m.d - m.b * m.c;
  if (det == 0) return false;
  bool any = false;
  for (const Rect& a : request_.drawing_areas) {
    double u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
    for (const double x : {static_cast<double>(a.left), static_cast<double>(a.right)}) {
      for (const double y : {static_cast<double>(a.bottom), static_cast<double>(a.top)}) {
        const double dx = x - m.e, dy = y - m.f;
        const double u = (dx * m.d - dy * m.c) / det, v = (dy * m.a - dx * m.b) / det;
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
      }
    }
    const int c0 = std::max(0, static_cast<int>(std::floor(u0 * width)));
    const int c1 = std::min(width, static_cast<int>(std::ceil(u1 * width)));
    const int r0 = std::max(0, static_cast<int>(std::floor((1 - v1) * height)));
    const int r1 = std::min(height, static_cast<int>(std::ceil((1 - v0) * height)));
    for (int r = r0; r < r1; ++r) {
      for (int c = c0; c < c1; ++c) {
        const std::size_t at = (static_cast<std::size_t>(r) * width + c) * components;
        for (int k = 0; k < components; ++k) samples[at + k] = static_cast<char>(value);
        if (cmyk_black) samples[at + 3] = static_cast<char>(255);
        any = true;
      }
    }
  }
  return any;
}

// An image drawn over an area: a copy with the pixels under the areas
// black (and opaque in its soft mask) is drawn instead, under a new name.
// An image whose samples cannot be read so is refused (image_refused_).
bool Cutter::image(const std::string& name, QPDFObjectHandle x, std::optional<std::string>& replaced) {
  ++form_draws_[name].first;
  if (!unit_square_meets()) return true;
  QPDFObjectHandle dict = x.getDict();
  auto samples = plain_samples(x);
  QPDFObjectHandle mask = dict.getKey("/SMask");
  std::optional<std::pair<std::string, int>> mask_samples;
  if (mask.isStream()) mask_samples = plain_samples(mask);
  if (!samples || (mask.isStream() && (!mask_samples || mask_samples->second != 1)) ||
      (!mask.isNull() && !mask.isStream())) {
    image_refused_ = true;
    return true;
  }
  const int width = static_cast<int>(*num(dict.getKey("/Width")));
  const int height = static_cast<int>(*num(dict.getKey("/Height")));
  if (!cover_pixels(samples->first, samples->second, width, height, 0, samples->second == 4)) return true;
  QPDFObjectHandle copy = stream_copy(x, std::move(samples->first));
  if (mask.isStream()) {
    const int mask_width = static_cast<int>(*num(mask.getDict().getKey("/Width")));
    const int mask_height = static_cast<int>(*num(mask.getDict().getKey("/Height")));
    cover_pixels(mask_samples->first, 1, mask_width, mask_height, 255, false);
    copy.getDict().replaceKey("/SMask", stream_copy(mask, std::move(mask_samples->first)));
  }
  ++out_.cut_drawings;
  replaced = draw_instead(name, copy);
  return true;
}

// The /XObject dictionary of this content's own copy of its resources.
QPDFObjectHandle Cutter::xobjects() {
  if (!own_resources_) {
    resources_ = resources_.isDictionary() ? resources_.shallowCopy() : QPDFObjectHandle::newDictionary();
    QPDFObjectHandle listed = resources_.getKey("/XObject");
    resources_.replaceKey("/XObject",
                          listed.isDictionary() ? listed.shallowCopy() : QPDFObjectHandle::newDictionary());
    own_resources_ = true;
  }
  return resources_.getKey("/XObject");
}

}  // namespace folvane::contentcut
