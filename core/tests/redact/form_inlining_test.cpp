// A form drawn in its page's own content: the content that takes the place
// of its `Do`, the names its resources get on the page, and the forms that
// stay forms.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "redact/form_inlining.h"

namespace folvane::redact {
namespace {

// A page whose resources name /F1, /GS1, /CS1, /P1, /Sh1 and /MC1 as the
// form's resources do, but for other objects (the form's /Im1 is the
// page's too), and which draws the form /Fx1 `draws` times.
struct Built {
  QPDF pdf;
  QPDFObjectHandle page, form;
};

void build(Built& b, const std::string& form_content, const std::string& form_extra, int draws) {
  QPDF& pdf = b.pdf;
  pdf.emptyPDF();
  const auto own = [&](const char* text) { return pdf.makeIndirectObject(QPDFObjectHandle::parse(text)); };
  QPDFObjectHandle image = pdf.newStream("x");
  image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  QPDFObjectHandle shared = QPDFObjectHandle::newDictionary();
  shared.replaceKey("/Im1", image);
  const char* kinds[][2] = {{"/Font", "/F1"},       {"/ExtGState", "/GS1"}, {"/ColorSpace", "/CS1"},
                            {"/Pattern", "/P1"},     {"/Shading", "/Sh1"},   {"/Properties", "/MC1"}};
  QPDFObjectHandle page_resources = QPDFObjectHandle::newDictionary(),
                   form_resources = QPDFObjectHandle::newDictionary();
  for (const auto& [kind, name] : kinds) {
    QPDFObjectHandle mine = QPDFObjectHandle::newDictionary(), theirs = QPDFObjectHandle::newDictionary();
    mine.replaceKey(name, own("<< /Owner /Page >>"));
    theirs.replaceKey(name, own("<< /Owner /Form >>"));
    page_resources.replaceKey(kind, mine);
    form_resources.replaceKey(kind, theirs);
  }
  form_resources.replaceKey("/XObject", shared);
  b.form = pdf.newStream(form_content);
  b.form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  b.form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 50]"));
  b.form.getDict().replaceKey("/Matrix", QPDFObjectHandle::parse("[2 0 0 2 10 20]"));
  b.form.getDict().replaceKey("/Resources", form_resources);
  QPDFObjectHandle extra = QPDFObjectHandle::parse(form_extra.empty() ? "<< >>" : form_extra);
  for (const std::string& key : extra.getKeys()) b.form.getDict().replaceKey(key, extra.getKey(key));
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey("/Fx1", b.form);
  xobjects.replaceKey("/Im1", image);
  page_resources.replaceKey("/XObject", xobjects);
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>");
  page.replaceKey("/Resources", page_resources);
  std::string content = "0 g\n";
  for (int i = 0; i < draws; ++i) content += "q /Fx1 Do Q\n";
  page.replaceKey("/Contents", pdf.newStream(content));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  b.page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
}

std::string contents(QPDFObjectHandle page) {
  auto data = page.getKey("/Contents").getStreamData(qpdf_dl_generalized);
  return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

TEST(FormInlining, TheFormsContentTakesThePlaceOfItsDrawWithItsNamesRenamed) {
  Built b;
  build(b,
        "q /GS1 gs /CS1 cs /P1 scn /F1 9 Tf /Span /MC1 BDC /Sh1 sh EMC /Im1 Do\n"
        "BI /W 1 /H 1 /CS /CS1 /BPC 8 ID x EI Q Q",
        "", 1);
  ASSERT_TRUE(inline_forms(b.pdf, QPDFPageObjectHelper(b.page), {0}, 1));
  // Every name of the form but the shared image's gets a fresh one; the
  // Q that closes what the form did not open goes.
  EXPECT_EQ(contents(b.page),
            "0 g\nq q 2 0 0 2 10 20 cm 0 0 100 50 re W n\n"
            "q /GS1_1 gs /CS1_1 cs /P1_1 scn /F1_1 9 Tf /Span /MC1_1 BDC /Sh1_1 sh EMC /Im1 Do\n"
            "BI /W 1 /H 1 /CS /CS1_1 /BPC 8 ID x EI Q \nQ  Q\n\n");
  QPDFObjectHandle resources = b.page.getKey("/Resources");
  for (const char* kind : {"/Font", "/ExtGState", "/ColorSpace", "/Pattern", "/Shading", "/Properties"}) {
    QPDFObjectHandle of_kind = resources.getKey(kind);
    ASSERT_EQ(of_kind.getKeys().size(), 2u) << kind;
    for (const std::string& key : of_kind.getKeys()) {
      const std::string owner = of_kind.getKey(key).getKey("/Owner").getName();
      EXPECT_EQ(owner, key.find("_1") == std::string::npos ? "/Page" : "/Form") << kind << " " << key;
    }
  }
  // Nothing draws the form on this page any more; the form is as it was.
  EXPECT_FALSE(resources.getKey("/XObject").hasKey("/Fx1"));
  EXPECT_TRUE(resources.getKey("/XObject").hasKey("/Im1"));
  auto data = b.form.getStreamData(qpdf_dl_generalized);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()).substr(0, 9), "q /GS1 gs");
}

TEST(FormInlining, FormsThatStayForms) {
  struct Case {
    const char* what;
    std::string extra;
    std::set<std::size_t> ordinals;
    std::size_t drawn;
    bool changes;
  };
  const Case cases[] = {
      {"another count of draws than the caller sees", "", {0}, 3, false},
      {"no draw asked for", "", {}, 2, false},
      {"optional content", "<< /OC << /Type /OCG /Name (Laag) >> >>", {0}, 2, false},
      {"a group without transparency", "<< /Group << /S /Transparency >> >>", {0}, 2, true},
      {"a box of three numbers", "<< /BBox [0 0 100] >>", {0}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Built b;
    build(b, "0 0 10 10 re f", c.extra, 2);
    EXPECT_EQ(inline_forms(b.pdf, QPDFPageObjectHelper(b.page), c.ordinals, c.drawn), c.changes);
    if (!c.changes) {
      EXPECT_EQ(contents(b.page), "0 g\nq /Fx1 Do Q\nq /Fx1 Do Q\n");
      continue;
    }
    // One of two draws: the other keeps the form's name on the page.
    EXPECT_EQ(contents(b.page), "0 g\nq q 2 0 0 2 10 20 cm 0 0 100 50 re W n\n0 0 10 10 re f\nQ  Q\nq /Fx1 Do Q\n\n");
    EXPECT_TRUE(b.page.getKey("/Resources").getKey("/XObject").hasKey("/Fx1"));
  }
}

// Both draws of one form: its resources enter the page once.
TEST(FormInlining, AFormDrawnTwiceEntersItsResourcesOnce) {
  Built b;
  build(b, "/F1 9 Tf", "", 2);
  ASSERT_TRUE(inline_forms(b.pdf, QPDFPageObjectHelper(b.page), {0, 1}, 2));
  const std::string once = "q 2 0 0 2 10 20 cm 0 0 100 50 re W n\n/F1_1 9 Tf\nQ";
  EXPECT_EQ(contents(b.page), "0 g\nq " + once + "  Q\nq " + once + "  Q\n\n");
  EXPECT_EQ(b.page.getKey("/Resources").getKey("/Font").getKeys(), (std::set<std::string>{"/F1", "/F1_1"}));
  EXPECT_FALSE(b.page.getKey("/Resources").getKey("/XObject").hasKey("/Fx1"));
}

TEST(FormInlining, AGroupThatUsesTransparencyStaysAForm) {
  Built b;
  build(b, "/GS1 gs 0 0 10 10 re f", "<< /Group << /S /Transparency >> >>", 1);
  b.form.getDict().getKey("/Resources").getKey("/ExtGState").getKey("/GS1").replaceKey("/ca",
                                                                                      QPDFObjectHandle::newReal(0.5, 1));
  EXPECT_FALSE(inline_forms(b.pdf, QPDFPageObjectHelper(b.page), {0}, 1));
}

}  // namespace
}  // namespace folvane::redact
