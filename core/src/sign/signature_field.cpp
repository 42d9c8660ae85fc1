/*
 * Adds references to new objects to a document's arrays for an incremental update. An indirect
 * array is rewritten as a queued object of its own, while an inline one changes inside its
 * dictionary, which the caller then has to queue.
 */
#include "sign/signature_field.h"

#include <algorithm>
#include <stdexcept>

namespace folvane::sign {
QPDFObjectHandle reference_to(QPDF& pdf, std::uint64_t n) {
  // A lone "n 0 R" does not parse as one object; inside an array it does.
  return QPDFObjectHandle::parse(&pdf, "[" + std::to_string(n) + " 0 R]").getArrayItem(0);
}

std::string serialize_object(QPDFObjectHandle object) { return object.unparseResolved(); }

// Erasing before pushing keeps one entry for each number and generation pair; a requeued object
// moves to the end of the queue.
void queue_object(QueuedObjects& queue, QPDFObjGen id, std::string body) {
  const auto number = static_cast<std::uint64_t>(id.getObj());
  const auto generation = static_cast<std::uint64_t>(id.getGen());
  std::erase_if(queue, [&](const incremental::UpdateObject& o) { return o.number == number && o.generation == generation; });
  queue.push_back({number, generation, std::move(body)});
}

bool add_reference_to_array(QPDF& pdf, QPDFObjectHandle& dictionary, const std::string& key, std::uint64_t n,
                            QueuedObjects& queue) {
  QPDFObjectHandle value = dictionary.getKey(key);
  if (value.isIndirect()) {
    if (!value.isArray()) throw std::runtime_error(key + " is geen array");
    // The item goes into a copy, so the array held by pdf itself is not altered.
    QPDFObjectHandle copy = value.shallowCopy();
    copy.appendItem(reference_to(pdf, n));
    queue_object(queue, value.getObjGen(), serialize_object(copy));
    return false;
  }
  if (value.isArray()) {
    QPDFObjectHandle copy = value.shallowCopy();
    copy.appendItem(reference_to(pdf, n));
    dictionary.replaceKey(key, copy);
    return true;
  }
  dictionary.replaceKey(key, QPDFObjectHandle::newArray({reference_to(pdf, n)}));
  return true;
}

}  // namespace folvane::sign
