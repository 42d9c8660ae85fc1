#include "engine/form_field_walk.h"

#include <qpdf/QPDF.hh>

#include <exception>
#include <utility>
#include <vector>

#include "engine/form_reading.h"
#include "lock/field_keys.h"

namespace folvane::engine {
namespace {

// PDFium stops descending below this many levels of /Kids.
constexpr int kPdfiumFieldDepth = 32;

bool walk_too_long(QPDF& pdf, std::size_t limit, lock::FieldKeys* keys) {
  QPDFObjectHandle fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
  if (!fields.isArray()) return false;
  // Counted as they are put on the list, so the list never holds more than
  // `limit` entries, however long the /Kids lists are.
  std::vector<std::pair<QPDFObjectHandle, int>> todo;
  std::size_t met = 0;
  const auto meet = [&](QPDFObjectHandle node, int depth) {
    if (++met > limit) return false;
    todo.emplace_back(std::move(node), depth);
    return true;
  };
  for (QPDFObjectHandle field : fields.aitems()) {
    if (!meet(field, 0)) return true;
  }
  while (!todo.empty()) {
    auto [node, depth] = std::move(todo.back());
    todo.pop_back();
    if (keys) node = keys->of(node);
    if (!node.isDictionary() || depth >= kPdfiumFieldDepth) continue;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) continue;
    for (QPDFObjectHandle kid : kids.aitems()) {
      if (!meet(kid, depth + 1)) return true;
    }
  }
  return false;
}

}  // namespace

// A form whose objects qpdf fails to read along the walk counts as short,
// as a file qpdf cannot read at all does: PDFium gets its form.
bool form_walk_too_long(QPDF& pdf, std::size_t limit, lock::FieldKeys* keys) {
  try {
    return walk_too_long(pdf, limit, keys);
  } catch (const std::exception&) {
    return false;
  }
}

bool form_walk_too_long(std::span<const std::uint8_t> file, const std::optional<std::string>& password) {
  return FormReading(file, password).too_long();
}

}  // namespace folvane::engine
