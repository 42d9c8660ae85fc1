// The name tree a merge writes, read back by qpdf's own name-tree reader:
// every name finds its value whether the tree is one node or several
// levels, names are kept as their bytes, and of a name given twice the
// first value holds. A tree 100,000 levels deep, and one whose kid is its
// own root, are read without recursion, each node once; a /Names array
// that many leaves share is read once, and a tree of more than 100,000
// entries is refused with its Dutch description.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>

#include <string>
#include <vector>

#include "navigation/name_tree.h"
#include "navigation/walk_limits.h"

namespace folvane::test {
namespace {

using navigation::NamedValue;

TEST(NameTree, EveryNameIsFoundAtEverySize) {
  for (int count : {0, 1, 64, 65, 64 * 64 + 1}) {
    QPDF pdf;
    pdf.emptyPDF();
    std::vector<NamedValue> pairs;
    // Given out of order, with bytes that are not UTF-8.
    for (int i = count - 1; i >= 0; --i) {
      pairs.emplace_back("naam\xe9" + std::to_string(i), QPDFObjectHandle::newInteger(i));
    }
    if (count > 0) pairs.emplace_back("naam\xe9" "0", QPDFObjectHandle::newInteger(-1));
    QPDFObjectHandle root = navigation::write_name_tree(pdf, pairs);
    EXPECT_FALSE(root.hasKey("/Limits")) << count;

    QPDFNameTreeObjectHelper tree(root, pdf, false);
    int found = 0;
    for (const auto& [key, value] : tree) {
      (void)key;
      ++found;
    }
    EXPECT_EQ(found, count);
    for (int i = 0; i < count; ++i) {
      QPDFObjectHandle value;
      const std::string key = "naam\xe9" + std::to_string(i);
      ASSERT_TRUE(tree.findObject(QPDFObjectHandle::newString(key).getUTF8Value(), value)) << count << " " << i;
      EXPECT_EQ(value.getIntValue(), i) << count;
    }
    EXPECT_EQ(navigation::name_tree_pairs(root).size(), static_cast<std::size_t>(count));
  }
}

TEST(NameTree, DeepAndLoopingTreesAreReadOnce) {
  for (const bool loops : {false, true}) {
    QPDF pdf;
    pdf.emptyPDF();
    const int depth = loops ? 1 : 100'000;
    QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    QPDFObjectHandle node = root;
    for (int i = 0; i < depth; ++i) {
      node.replaceKey("/Names", QPDFObjectHandle::newArray({QPDFObjectHandle::newString("n" + std::to_string(i)),
                                                             QPDFObjectHandle::newInteger(i)}));
      QPDFObjectHandle kid = loops ? root : pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      node.replaceKey("/Kids", QPDFObjectHandle::newArray({kid}));
      node = kid;
    }
    const std::vector<NamedValue> pairs = navigation::name_tree_pairs(root);
    ASSERT_EQ(pairs.size(), static_cast<std::size_t>(depth)) << loops;
    EXPECT_EQ(pairs.back().first, "n" + std::to_string(depth - 1));
  }
}

TEST(NameTree, SharedLeavesAreReadOnceAndLargeTreesRefused) {
  QPDF pdf;
  pdf.emptyPDF();
  // 1,500 leaves sharing one array of 1,500 pairs: 2.25 million entries
  // if every leaf were read.
  QPDFObjectHandle shared = QPDFObjectHandle::newArray();
  for (int i = 0; i < 1500; ++i) {
    shared.appendItem(QPDFObjectHandle::newString("n" + std::to_string(i)));
    shared.appendItem(QPDFObjectHandle::newInteger(i));
  }
  shared = pdf.makeIndirectObject(shared);
  QPDFObjectHandle kids = QPDFObjectHandle::newArray();
  for (int i = 0; i < 1500; ++i) {
    QPDFObjectHandle leaf = QPDFObjectHandle::newDictionary();
    leaf.replaceKey("/Names", shared);
    kids.appendItem(pdf.makeIndirectObject(leaf));
  }
  QPDFObjectHandle root = QPDFObjectHandle::newDictionary();
  root.replaceKey("/Kids", kids);
  EXPECT_EQ(navigation::name_tree_pairs(root).size(), 1500u);

  // Leaves of their own, one entry past the bound.
  for (const int entries : {100'000, 100'001}) {
    QPDFObjectHandle many = QPDFObjectHandle::newArray();
    for (int leaf = 0; leaf * 1000 < entries; ++leaf) {
      QPDFObjectHandle names = QPDFObjectHandle::newArray();
      for (int i = leaf * 1000; i < std::min(entries, leaf * 1000 + 1000); ++i) {
        names.appendItem(QPDFObjectHandle::newString("n" + std::to_string(i)));
        names.appendItem(QPDFObjectHandle::newNull());
      }
      QPDFObjectHandle node = QPDFObjectHandle::newDictionary();
      node.replaceKey("/Names", names);
      many.appendItem(pdf.makeIndirectObject(node));
    }
    QPDFObjectHandle top = QPDFObjectHandle::newDictionary();
    top.replaceKey("/Kids", many);
    if (entries == 100'000) {
      EXPECT_EQ(navigation::name_tree_entries(top).size(), 100'000u);
      continue;
    }
    try {
      navigation::name_tree_entries(top);
      ADD_FAILURE() << "not refused";
    } catch (const navigation::StructureTooLarge& e) {
      EXPECT_EQ(std::string(e.what()), "een namenlijst van een document telt meer dan 100.000 namen");
    }
  }
}

}  // namespace
}  // namespace folvane::test
