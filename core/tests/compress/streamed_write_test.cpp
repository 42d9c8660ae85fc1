// The compressed file is written object by object from two readings of the
// input, letting go of each object once written. Whatever order objects are
// reached in, every object reachable from the trailer must come out with the
// same keys, the same values and references that lead to the same objects.
#include "compress/pdf_fixture.h"  // first: it sets up the qpdf headers
#include "compress/pdf_probe.h"

#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace folvane::test {
namespace {

using Level = PdfCompressLevel;

// These entries say how stream data is stored, not what it is, so a stream packed in another way
// may differ in them. first_difference leaves them out on both sides and compares the decoded data
// through stream_text instead. It applies this test to each dictionary it compares, not just to
// those of streams.
bool is_stream_length_key(const std::string& key) {
  return key == "/Length" || key == "/Filter" || key == "/DecodeParms";
}

// Decoding at the generalized level undoes filters such as Flate and LZW, so two streams
// compressed differently give equal text. Image codecs such as DCT are not undone at this level;
// qpdf throws for a stream it cannot decode.
std::string stream_text(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// Walks the input and the output side by side from the trailer; the first
// difference found, or empty. References must pair one to one. A page tree
// node's kids that are no dictionary are passed over on the input side, as
// qpdf's page listing drops them.
std::string first_difference(QPDF& in, QPDF& out) {
  // Both directions are needed. If input objects 5 and 9 both led to output object 3, `pairs`
  // would accept 5->3 and 9->3, but `back` already holds 3->5 and exposes the merge.
  std::map<QPDFObjGen, QPDFObjGen> pairs, back;
  // A work list rather than recursion, so a long chain of references cannot exhaust the call
  // stack. The string is the path walked so far, used in the message.
  std::vector<std::tuple<QPDFObjectHandle, QPDFObjectHandle, std::string>> todo;
  // The walk starts at these two keys only; other trailer entries are not compared. A key missing
  // on both sides gives null against null, which passes.
  for (const char* key : {"/Root", "/Info"}) {
    todo.emplace_back(in.getTrailer().getKey(key), out.getTrailer().getKey(key), std::string("trailer ") + key);
  }
  while (!todo.empty()) {
    // The entry is copied out because pop_back destroys it. The copies are also reassigned below
    // when a stream gives way to its dictionary.
    auto [a, b, where] = todo.back();
    todo.pop_back();
    if (a.isIndirect() != b.isIndirect()) return where + ": a reference on one side only";
    if (a.isIndirect()) {
      // try_emplace keeps an entry that is already there, so the check below works for a first
      // meeting and a later one alike: the partner found must be the one recorded before.
      const auto [it, added] = pairs.try_emplace(a.getObjGen(), b.getObjGen());
      const auto [it_back, added_back] = back.try_emplace(b.getObjGen(), a.getObjGen());
      if (it->second != b.getObjGen() || it_back->second != a.getObjGen()) return where + ": leads elsewhere";
      if (!added) continue;
      where += " (" + a.getObjGen().unparse(' ') + ")";
    }
    if (a.getTypeCode() != b.getTypeCode()) return where + ": " + a.unparse() + " became " + b.unparse();
    if (a.isStream()) {
      if (stream_text(a) != stream_text(b)) return where + ": data";
      // Once the data agrees, the two stream dictionaries go through the dictionary branch below
      // like any other.
      a = a.getDict();
      b = b.getDict();
    }
    if (a.isDictionary()) {
      std::set<std::string> keys_a, keys_b;
      for (const std::string& k : a.getKeys()) {
        if (!is_stream_length_key(k)) keys_a.insert(k);
      }
      for (const std::string& k : b.getKeys()) {
        if (!is_stream_length_key(k)) keys_b.insert(k);
      }
      // qpdf's getKeys leaves out keys whose value is null, so a null entry on one side equals a
      // missing one on the other.
      if (keys_a != keys_b) return where + ": keys " + a.unparse() + " against " + b.unparse();
      for (const std::string& k : keys_a) {
        QPDFObjectHandle value = a.getKey(k);
        // Only the input is filtered: the output must already be without such kids. The rebuilt
        // array is a direct object, so the reference check expects /Kids to be direct in the
        // output too.
        if (k == "/Kids" && value.isArray()) {
          std::vector<QPDFObjectHandle> kept;
          for (QPDFObjectHandle kid : value.aitems()) {
            if (kid.isDictionary()) kept.push_back(kid);
          }
          value = QPDFObjectHandle::newArray(kept);
        }
        todo.emplace_back(value, b.getKey(k), where + " " + k);
      }
    } else if (a.isArray()) {
      if (a.getArrayNItems() != b.getArrayNItems()) return where + ": " + a.unparse() + " against " + b.unparse();
      for (int i = 0; i < a.getArrayNItems(); ++i) {
        todo.emplace_back(a.getArrayItem(i), b.getArrayItem(i), where + "[" + std::to_string(i) + "]");
      }
    } else if (a.unparse() != b.unparse()) {
      // Scalars are compared as they are written, so a number spelled differently counts as a
      // difference even if its value is equal.
      return where + ": " + a.unparse() + " became " + b.unparse();
    }
  }
  return {};
}

// Moves the document's pages under `nodes` intermediate nodes of the root,
// in order, each node holding the media box and fonts its pages inherit.
void two_levels(FixturePdf& f, int nodes) {
  QPDF& pdf = f.pdf();
  QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
  const std::vector<QPDFObjectHandle> pages = root.getKey("/Kids").getArrayAsVector();
  // Division rounded up, so no page is left over: 6 pages over 2 nodes give (6 + 1) / 2 = 3 each,
  // while 5 pages give 3 and then 2. `nodes` must be at least 1.
  const std::size_t per = (pages.size() + nodes - 1) / static_cast<std::size_t>(nodes);
  std::vector<QPDFObjectHandle> kids;
  for (std::size_t from = 0; from < pages.size(); from += per) {
    QPDFObjectHandle node = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Pages /MediaBox [0 0 612 792] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
        "/BaseFont /Courier >> >> >> >>"));
    std::vector<QPDFObjectHandle> own(pages.begin() + static_cast<std::ptrdiff_t>(from),
                                      pages.begin() + static_cast<std::ptrdiff_t>(std::min(pages.size(), from + per)));
    for (QPDFObjectHandle page : own) {
      page.replaceKey("/Parent", node);
      // An entry on the page itself would override the one on the node, and nothing would be
      // inherited.
      page.removeKey("/MediaBox");
      page.removeKey("/Resources");
    }
    node.replaceKey("/Kids", QPDFObjectHandle::newArray(own));
    node.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(own.size())));
    node.replaceKey("/Parent", root);
    kids.push_back(node);
  }
  // The root's /Count can stay as it is, because it counts the pages below it at any depth, not
  // its direct kids.
  root.replaceKey("/Kids", QPDFObjectHandle::newArray(kids));
}

// A link on page `from` to page `to`.
void link(FixturePdf& f, QPDFObjectHandle from, QPDFObjectHandle to) {
  // The annotation and its page refer to each other, which adds a cycle to the graph. /Annots is
  // replaced, not extended, so a second link from the same page would drop the first.
  QPDFObjectHandle annot = f.pdf().makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /Border [0 0 0] >>"));
  annot.replaceKey("/Dest", QPDFObjectHandle::newArray({to, QPDFObjectHandle::newName("/Fit")}));
  annot.replaceKey("/P", from);
  from.replaceKey("/Annots", QPDFObjectHandle::newArray({annot}));
}

// `make` receives the fixture and its six pages in order, and changes them in place before the
// input bytes are taken.
struct Case {
  const char* what;
  std::function<void(FixturePdf&, std::vector<QPDFObjectHandle>&)> make;
  int pages;  // the page count the output must show
};

TEST(StreamedWrite, EveryReachableObjectKeepsItsKeysValuesAndReferences) {
  const std::vector<Case> cases = {
      {"pages under a second level, inheriting box and fonts, the last linking to the first",
       [](FixturePdf& f, std::vector<QPDFObjectHandle>& p) {
         two_levels(f, 2);
         link(f, p.back(), p.front());
       },
       6},
      {"document information, an outline and an open action naming pages",
       [](FixturePdf& f, std::vector<QPDFObjectHandle>& p) {
         QPDFObjectHandle info = f.object("<< /Title (Jaarverslag) /Author (Folvane) >>");
         f.pdf().getTrailer().replaceKey("/Info", info);
         QPDFObjectHandle outline = f.object("<< /Type /Outlines /Count 1 >>");
         QPDFObjectHandle item = f.object("<< /Title (Slot) >>");
         item.replaceKey("/Parent", outline);
         item.replaceKey("/Dest", QPDFObjectHandle::newArray({p.back(), QPDFObjectHandle::newName("/Fit")}));
         outline.replaceKey("/First", item);
         outline.replaceKey("/Last", item);
         f.pdf().getRoot().replaceKey("/Outlines", outline);
         // The third page can now be reached both straight from the catalog and through the page
         // tree; both routes must lead to one output object.
         f.pdf().getRoot().replaceKey("/OpenAction", QPDFObjectHandle::newArray({p[2], QPDFObjectHandle::newName("/Fit")}));
       },
       6},
      {"two images sharing one soft mask",
       [](FixturePdf& f, std::vector<QPDFObjectHandle>& p) {
         // Were the mask written twice, the second image would pair it with another output object,
         // and first_difference would answer "leads elsewhere".
         QPDFObjectHandle mask = f.image(image_of(40, 30).space("/DeviceGray", 1).seeded(4));
         for (int i = 0; i < 2; ++i) {
           QPDFObjectHandle image = f.image(image_of(40, 30).seeded(7 + i));
           image.getDict().replaceKey("/SMask", mask);
           f.show(p[i], image);
         }
       },
       6},
      {"a page tree listing a missing object among its pages",
       [](FixturePdf& f, std::vector<QPDFObjectHandle>&) {
         QPDFObjectHandle kids = f.pdf().getRoot().getKey("/Pages").getKey("/Kids");
         // The reference resolves to null and sits between the first and second page. /Kids then
         // has seven entries, of which six are pages, hence the expected count of 6.
         kids.insertItem(1, f.pdf().makeIndirectObject(QPDFObjectHandle::newNull()));
       },
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixturePdf f;
    std::vector<QPDFObjectHandle> pages;
    for (int i = 0; i < 6; ++i) {
      pages.push_back(f.add_page());
      f.append_content(pages.back(), page_text(40));
    }
    c.make(f, pages);
    const Bytes input = f.bytes();
    const CompressAnswer a = compress_via_bridge(input, Level::lossless);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_LT(a.value.newSize, a.value.originalSize);  // rewritten, not handed back
    // Both parsed files must stay alive during the comparison, since the object handles read from
    // them on demand.
    auto in = parse(input);
    auto out = parse(a.value.bytes);
    EXPECT_EQ(first_difference(in->pdf, out->pdf), "");
    EXPECT_EQ(QPDFPageDocumentHelper(out->pdf).getAllPages().size(), static_cast<std::size_t>(c.pages));
    // qpdf exits with 3 for warnings and 2 for errors, so status 0 rules out both.
    EXPECT_EQ(run_tool("qpdf --check {}", a.value.bytes).status, 0);
  }
}

}  // namespace
}  // namespace folvane::test
