/*
 * Turns numbers, byte strings and kept glyphs into content stream text, and reads operands back as
 * finite numbers. ShownArray holds either pending glyph bytes or a pending gap between calls,
 * since adding one kind first flushes the other; that keeps the array in call order.
 */
#include "contentcut/content_writing.h"

#include <cmath>
#include <cstdio>

namespace folvane::contentcut {

std::string number_text(double v, int decimals) {
  // A tiny negative would otherwise print as "-0.0000" and be trimmed to "-0"; with 4 decimals,
  // anything under 0.00005 in size becomes "0".
  if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string hex_string(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + ">";
}

namespace {

std::optional<double> finite(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

}  // namespace

std::optional<double> num(QPDFObjectHandle o) { return o.isNumber() ? finite(o.getNumericValue()) : std::nullopt; }

std::optional<double> num(const ContentObject& o) {
  return o.isNumber() ? finite(o.getNumericValue()) : std::nullopt;
}

void ShownArray::glyph(std::string_view bytes) {
  flush_gap();
  pending_ += bytes;
}

void ShownArray::gap(double thousandths) {
  if (!pending_.empty()) {
    parts_.push_back(hex_string(pending_));
    pending_.clear();
  }
  // Consecutive gaps add up to one number, and a sum of exactly 0 is not written.
  gap_ += thousandths;
}

// Neither parts_ nor pending_ is cleared here, so one object serves for one array.
std::string ShownArray::finish() {
  flush_gap();
  if (!pending_.empty()) parts_.push_back(hex_string(pending_));
  std::string out = "[";
  for (std::size_t i = 0; i < parts_.size(); ++i) out += (i ? " " : "") + parts_[i];
  return out + "] TJ";
}

void ShownArray::flush_gap() {
  if (gap_ != 0) parts_.push_back(number_text(gap_));
  gap_ = 0;
}

}  // namespace folvane::contentcut
