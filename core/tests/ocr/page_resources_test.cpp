// The invisible text layer joins a page's resources and takes none away: on
// scanned pages that carry a line of real text of their own, recognition and
// a save leave every resource name the pages' content uses in place (the
// page's own resources or those it inherits from the page tree), and poppler
// reads the file without a complaint.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ocr/scan_fixtures.h"
#include "ocr/scratch_folder.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

using bridge::Opt;
using bridge::Str;

constexpr int kOcrPage = 32, kSave = 46;

// The resource names a content stream uses, with the resource category
// each is looked up in.
class ResourceUses final : public QPDFObjectHandle::ParserCallbacks {
 public:
  std::vector<std::pair<std::string, std::string>> uses;  // category, name

  void handleObject(QPDFObjectHandle object) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    static const std::map<std::string, std::string> kFirstOperand = {
        {"Tf", "/Font"}, {"Do", "/XObject"}, {"gs", "/ExtGState"}, {"sh", "/Shading"},
        {"cs", "/ColorSpace"}, {"CS", "/ColorSpace"}};
    const std::string op = object.getOperatorValue();
    const auto named = [&](std::size_t at, const std::string& category) {
      if (at < operands_.size() && operands_[at].isName()) uses.emplace_back(category, operands_[at].getName());
    };
    if (const auto it = kFirstOperand.find(op); it != kFirstOperand.end()) {
      const bool device = !operands_.empty() && operands_[0].isName() &&
                          (operands_[0].getName().starts_with("/Device") || operands_[0].getName() == "/Pattern");
      if (!device) named(0, it->second);
    } else if ((op == "scn" || op == "SCN") && !operands_.empty()) {
      named(operands_.size() - 1, "/Pattern");
    } else if (op == "BDC" || op == "DP") {
      named(1, "/Properties");
    }
    operands_.clear();
  }
  void handleEOF() override {}

 private:
  std::vector<QPDFObjectHandle> operands_;
};

// "page N: /Category /Name" for every name a page's content uses that its
// resources (own or inherited) lack.
std::vector<std::string> missing_resources(const std::string& pdf_path) {
  QPDF pdf;
  pdf.processFile(pdf_path.c_str());
  std::vector<std::string> missing;
  int number = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    ++number;
    ResourceUses uses;
    page.parseContents(&uses);
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    for (const auto& [category, name] : uses.uses) {
      const bool present = resources.isDictionary() && resources.getKey(category).isDictionary() &&
                           resources.getKey(category).hasKey(name);
      if (!present) missing.push_back("page " + std::to_string(number) + ": " + category + " " + name);
    }
  }
  return missing;
}

// The scan with every page's resources moved up to the page tree's root,
// where the pages inherit them.
std::string with_inherited_resources(const std::string& scan, const std::string& out) {
  QPDF pdf;
  pdf.processFile(scan.c_str());
  QPDFObjectHandle shared = QPDFObjectHandle::newDictionary();
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    QPDFObjectHandle own = page.getKey("/Resources");
    for (const std::string& category : own.getKeys()) {
      QPDFObjectHandle entries = own.getKey(category);
      if (!entries.isDictionary()) {
        shared.replaceKey(category, entries);
        continue;
      }
      if (!shared.getKey(category).isDictionary()) shared.replaceKey(category, QPDFObjectHandle::newDictionary());
      for (const std::string& name : entries.getKeys()) shared.getKey(category).replaceKey(name, entries.getKey(name));
    }
    page.removeKey("/Resources");
  }
  pdf.getRoot().getKey("/Pages").replaceKey("/Resources", shared);
  QPDFWriter w(pdf, out.c_str());
  w.write();
  return out;
}

TEST(RecognitionResources, TextLayerKeepsEveryResourceThePageUses) {
  ScratchFolder folder;
  const std::string scan = make_scan(folder.path(), "stamped");
  ASSERT_FALSE(scan.empty());
  struct Case {
    const char* name;
    std::string pdf;
  } cases[] = {
      {"resources on each page", scan},
      {"resources inherited from the page tree", with_inherited_resources(scan, folder / "inherited.pdf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(missing_resources(c.pdf), std::vector<std::string>{}) << "the fixture is whole";
    const u32 doc = open_pdf(read_file(c.pdf));
    for (u32 page = 0; page < 2; ++page) EXPECT_GT(answer<u32>(call(kOcrPage, doc, page, Opt<Str>(Str("nl")))), 40u);
    const std::string out = folder / "recognised.pdf";
    ASSERT_EQ(call(kSave, doc, Str(out)).action, 0);

    EXPECT_EQ(missing_resources(out), std::vector<std::string>{});
    EXPECT_EQ(run_tool("pdftotext '" + out + "' /dev/null").output, "") << "poppler's complaints";
    EXPECT_EQ(run_tool("qpdf --check '" + out + "'").status, 0);
  }
}

}  // namespace
}  // namespace folvane::test
