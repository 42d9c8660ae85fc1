/*
 * Walks the field tree from /Fields down, then decides from the leaves up what stays, by whether a
 * widget's object is among the annotations on the pages. The order of calls matters: node for the
 * top fields, read, prune, and only then the kept queries, since the flags they look at are false
 * until prune sets them. Edits go through qpdf handles into the document's own objects.
 */
#include "redact/kept_form.h"

#include <map>
#include <set>

namespace folvane::redact {
namespace {

bool is_widget(QPDFObjectHandle node) { return node.getKey("/Subtype").isNameAndEquals("/Widget"); }

// One node of the field tree as the walk met it.
struct FieldNode {
  QPDFObjectHandle object;
  std::vector<std::size_t> kids;  // indices into the walk's list
  bool had_kids = false;
  bool kept = false;
};

class FieldTree {
 public:
  // Only the address of the set is held, so it must outlive the tree.
  explicit FieldTree(const std::set<QPDFObjGen>& on_pages) : on_pages_(&on_pages) {}

  // The index of the node for `object` (met once, however often listed).
  std::size_t node(QPDFObjectHandle object) {
    // An indirect object already met gives back its old index and is not queued again, which ends
    // a loop in /Kids. A direct object has no number to know it by and gets a new node each time.
    if (object.isIndirect()) {
      auto [at, added] = index_.emplace(object.getObjGen(), nodes_.size());
      if (!added) return at->second;
    }
    nodes_.push_back({object, {}, false, false});
    fresh_.push_back(nodes_.size() - 1);
    return nodes_.size() - 1;
  }

  // Reads every node below the listed ones, parents before their kids.
  void read() {
    while (!fresh_.empty()) {
      const std::size_t at = fresh_.back();
      fresh_.pop_back();
      order_.push_back(at);
      if (!nodes_[at].object.isDictionary()) continue;
      QPDFObjectHandle kids = nodes_[at].object.getKey("/Kids");
      if (!kids.isArray()) continue;
      nodes_[at].had_kids = true;
      for (QPDFObjectHandle kid : kids.getArrayAsVector()) {
        // node() may grow nodes_ and move its elements, so the index is taken first and nodes_[at]
        // looked up afresh; a reference held across the call would dangle.
        const std::size_t k = node(kid);
        nodes_[at].kids.push_back(k);
      }
    }
  }

  // Decides from the leaves up which nodes stay (the order of reading
  // backwards: every kid after the parent that reached it first), and
  // writes the shorter /Kids lists.
  void prune() {
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
      FieldNode& n = nodes_[*it];
      if (!n.object.isDictionary()) continue;
      if (is_widget(n.object) && !n.had_kids) {
        // A widget given as a direct object cannot be matched to the pages and goes.
        n.kept = n.object.isIndirect() && on_pages_->count(n.object.getObjGen()) != 0;
        continue;
      }
      if (!n.had_kids) {
        n.kept = true;
        continue;
      }
      QPDFObjectHandle kept = QPDFObjectHandle::newArray();
      for (std::size_t k : n.kids) {
        if (nodes_[k].kept) kept.appendItem(nodes_[k].object);
      }
      n.kept = kept.getArrayNItems() > 0;
      // With three kids and one gone, two differs from three and the shorter list is written. With
      // none left /Kids stays as it was, because the parent drops the whole node.
      if (n.kept && static_cast<std::size_t>(kept.getArrayNItems()) != n.kids.size()) n.object.replaceKey("/Kids", kept);
    }
  }

  // The nodes of `indices` that stay.
  QPDFObjectHandle kept(const std::vector<std::size_t>& indices) const {
    QPDFObjectHandle out = QPDFObjectHandle::newArray();
    for (std::size_t at : indices) {
      if (nodes_[at].kept) out.appendItem(nodes_[at].object);
    }
    return out;
  }

  // `list` (references to fields) without the fields that went.
  QPDFObjectHandle kept_references(QPDFObjectHandle list) const {
    QPDFObjectHandle out = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle item : list.getArrayAsVector()) {
      if (is_kept_field(item)) out.appendItem(item);
    }
    return out;
  }

  bool is_kept_field(QPDFObjectHandle object) const {
    if (!object.isIndirect()) return false;
    const auto found = index_.find(object.getObjGen());
    return found != index_.end() && nodes_[found->second].kept;
  }

 private:
  const std::set<QPDFObjGen>* on_pages_;
  std::vector<FieldNode> nodes_;
  std::map<QPDFObjGen, std::size_t> index_;
  std::vector<std::size_t> fresh_, order_;
};

}  // namespace

void prune_form(QPDFObjectHandle root, const std::vector<QPDFObjectHandle>& on_pages) {
  std::set<QPDFObjGen> listed;
  for (QPDFObjectHandle a : on_pages) {
    if (a.isIndirect()) listed.insert(a.getObjGen());
  }
  QPDFObjectHandle form = root.getKey("/AcroForm");
  FieldTree tree(listed);
  QPDFObjectHandle fields = form.isDictionary() ? form.getKey("/Fields") : QPDFObjectHandle::newNull();
  std::vector<std::size_t> listed_fields;
  if (fields.isArray()) {
    for (QPDFObjectHandle field : fields.getArrayAsVector()) listed_fields.push_back(tree.node(field));
    tree.read();
    tree.prune();
    QPDFObjectHandle kept = tree.kept(listed_fields);
    if (kept.getArrayNItems() > 0) {
      // getKeys returns a set of its own, so keys can be removed from the form during the loop.
      for (const std::string& key : form.getKeys()) {
        if (key != "/Fields" && key != "/NeedAppearances" && key != "/DR" && key != "/DA" && key != "/Q" &&
            key != "/SigFlags" && key != "/CO") {
          form.removeKey(key);
        }
      }
      form.replaceKey("/Fields", kept);
      if (form.getKey("/CO").isArray()) form.replaceKey("/CO", tree.kept_references(form.getKey("/CO")));
    } else {
      root.removeKey("/AcroForm");
    }
  } else if (root.hasKey("/AcroForm")) {
    root.removeKey("/AcroForm");
  }
  // Runs without a form too: the tree is then empty, no parent counts as kept, and each widget
  // here loses its /Parent.
  for (QPDFObjectHandle a : on_pages) {
    if (a.isDictionary() && is_widget(a) && a.hasKey("/Parent") && !tree.is_kept_field(a.getKey("/Parent"))) {
      a.removeKey("/Parent");
    }
  }
}

}  // namespace folvane::redact
