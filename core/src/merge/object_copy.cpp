/*
 * Copies object graphs from one QPDF into another in two passes. The first walks from the given
 * value and gives each newly met object an empty place in the target; the second fills those
 * places with values whose references are looked up in the same table. That table outlives a call,
 * so later copies share what earlier ones made. Stream data is not moved here: a shared provider
 * maps each copied stream to its original and pipes the bytes on request.
 */
#include "merge/object_copy.h"

#include <utility>
#include <vector>

namespace folvane::merge {

bool is_page_node(QPDFObjectHandle o) {
  if (!o.isDictionary()) return false;
  QPDFObjectHandle type = o.getKey("/Type");
  return type.isName() && (type.getName() == "/Page" || type.getName() == "/Pages");
}

namespace {

// The values a container holds: a stream's in its dictionary.
std::vector<QPDFObjectHandle> contents(QPDFObjectHandle value) {
  if (value.isStream()) value = value.getDict();
  if (value.isArray()) return value.getArrayAsVector();
  std::vector<QPDFObjectHandle> items;
  if (value.isDictionary()) {
    for (const auto& [key, item] : value.ditems()) items.push_back(item);
  }
  return items;
}

}  // namespace

// The data of copied streams, piped from their originals as they stand
// (decrypted, still encoded) when the copy is written.
class ObjectCopy::ForeignStreams : public QPDFObjectHandle::StreamDataProvider {
 public:
  // Passing true makes qpdf call the provideStreamData overload that takes the warning and retry
  // flags and returns success.
  ForeignStreams() : StreamDataProvider(true) {}

  void add(QPDFObjGen copy, QPDFObjectHandle original) { originals_.emplace(copy, std::move(original)); }

  bool provideStreamData(QPDFObjGen const& og, Pipeline* pipeline, bool suppress_warnings, bool will_retry) override {
    auto found = originals_.find(og);
    if (found == originals_.end()) return false;
    return found->second.pipeStreamData(pipeline, nullptr, 0, qpdf_dl_none, suppress_warnings, will_retry);
  }

 private:
  std::map<QPDFObjGen, QPDFObjectHandle> originals_;
};

ObjectCopy::ObjectCopy(QPDF& to, PageStandIn pages)
    : to_(&to), pages_(std::move(pages)), streams_(std::make_shared<ForeignStreams>()) {}

QPDFObjectHandle ObjectCopy::copy(QPDFObjectHandle value) { return copy_reaching(value); }

QPDFObjectHandle ObjectCopy::copy_reaching(QPDFObjectHandle value) {
  // Reservations first, for every object reached, so that references
  // between them (loops included) find their copies.
  std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> made;  // original, reservation
  std::vector<QPDFObjectHandle> todo{value};
  while (!todo.empty()) {
    QPDFObjectHandle item = todo.back();
    todo.pop_back();
    // Only indirect objects can close a loop, so only they are checked against the table; direct
    // containers are walked for the references inside them.
    if (item.isIndirect()) {
      if (copies_.count(item.getObjGen()) != 0) continue;
      if (auto stand_in = pages_(item.getObjGen())) {
        copies_.emplace(item.getObjGen(), *stand_in);
        continue;
      }
      // Skipped without an entry in copies_, which is why reference() later gives null for it.
      if (is_page_node(item)) continue;
      // A stream gets a real, empty stream at once, filled in place later; other objects get a
      // reservation that replaceReserved swaps for their value.
      QPDFObjectHandle reservation = item.isStream() ? to_->newStream() : QPDFObjectHandle::newReserved(to_);
      copies_.emplace(item.getObjGen(), reservation);
      made.emplace_back(item, reservation);
    }
    for (QPDFObjectHandle inner : contents(item)) {
      if (inner.isIndirect() || inner.isArray() || inner.isDictionary()) todo.push_back(inner);
    }
  }
  for (auto& [original, reservation] : made) {
    if (original.isStream()) {
      QPDFObjectHandle dict = translated(original.getDict());
      reservation.replaceDict(dict);
      reservation.replaceStreamData(streams_, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
      streams_->add(reservation.getObjGen(), original);
    } else {
      to_->replaceReserved(reservation, translated(original));
    }
  }
  return value.isIndirect() ? reference(value) : translated(value);
}

QPDFObjectHandle ObjectCopy::reference(QPDFObjectHandle value) const {
  const auto found = copies_.find(value.getObjGen());
  return found == copies_.end() ? QPDFObjectHandle::newNull() : found->second;
}

QPDFObjectHandle ObjectCopy::translated(QPDFObjectHandle value) const {
  if (!value.isArray() && !value.isDictionary()) return value.shallowCopy();
  // Works on a direct copy, so the source's own value keeps its references; `copied` gives each
  // nested container the same treatment.
  QPDFObjectHandle top = value.shallowCopy();
  std::vector<QPDFObjectHandle> todo{top};
  // Each item: a reference becomes its copy; a container a copy of its own,
  // translated in turn.
  const auto copied = [&](QPDFObjectHandle item) {
    if (item.isIndirect()) return reference(item);
    if (!item.isArray() && !item.isDictionary()) return item;
    QPDFObjectHandle inner = item.shallowCopy();
    todo.push_back(inner);
    return inner;
  };
  while (!todo.empty()) {
    QPDFObjectHandle container = todo.back();
    todo.pop_back();
    if (container.isArray()) {
      const int n = container.getArrayNItems();
      for (int i = 0; i < n; ++i) container.setArrayItem(i, copied(container.getArrayItem(i)));
    } else {
      // getKeys returns a set of its own, so the dictionary may change during the loop; a key
      // whose reference becomes null drops out.
      for (const std::string& key : container.getKeys()) container.replaceKey(key, copied(container.getKey(key)));
    }
  }
  return top;
}

}  // namespace folvane::merge
