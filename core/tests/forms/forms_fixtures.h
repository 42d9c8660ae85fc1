// Reading what the form-field writer wrote: with qpdf's library and its
// command-line check. Header only: the form tests and the edit tests that
// add fields through the bridge both read with it.
#pragma once

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/tool_run.h"
#include "folvane/bridge/types.h"

namespace folvane::forms {

// One field of the document's /AcroForm /Fields, in list order.
struct FieldFacts {
  int object = 0;
  std::string name;                // /T as UTF-8
  std::string type;                // /FT, e.g. "/Tx"
  std::string value;               // /V: the text, or the name unparsed
  std::string appearance_state;    // /AS unparsed, empty when absent
  int flags = 0;                   // /Ff
  std::string default_appearance;  // /DA
  std::string rect;                // /Rect unparsed
  std::string normal_appearance;   // /AP /N of a text field, decoded
  std::string on_appearance;       // /AP /N /Yes of a check box, decoded
  int rotation = 0;                // /MK /R
};

namespace detail {

inline std::string stream_text(QPDFObjectHandle stream) {
  if (!stream.isStream()) return {};
  auto data = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

inline std::unique_ptr<QPDF> parsed(const bridge::Bytes& pdf) {
  auto q = std::make_unique<QPDF>();
  q->processMemoryFile("written", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  return q;
}

}  // namespace detail

// The fields of /AcroForm /Fields in list order.
inline std::vector<FieldFacts> read_fields(const bridge::Bytes& pdf) {
  auto q = detail::parsed(pdf);
  std::vector<FieldFacts> out;
  QPDFObjectHandle fields = q->getRoot().getKey("/AcroForm").getKey("/Fields");
  if (!fields.isArray()) return out;
  for (QPDFObjectHandle f : fields.aitems()) {
    FieldFacts facts;
    facts.object = f.getObjectID();
    facts.name = f.getKey("/T").isString() ? f.getKey("/T").getUTF8Value() : "";
    facts.type = f.getKey("/FT").unparse();
    QPDFObjectHandle v = f.getKey("/V");
    facts.value = v.isString() ? v.getUTF8Value() : v.unparse();
    facts.appearance_state = f.hasKey("/AS") ? f.getKey("/AS").unparse() : "";
    facts.flags = f.getKey("/Ff").isInteger() ? f.getKey("/Ff").getIntValueAsInt() : 0;
    facts.default_appearance = f.getKey("/DA").isString() ? f.getKey("/DA").getUTF8Value() : "";
    facts.rect = f.getKey("/Rect").unparse();
    QPDFObjectHandle normal = f.getKey("/AP").getKey("/N");
    facts.normal_appearance = detail::stream_text(normal);
    QPDFObjectHandle turn = f.getKey("/MK").getKey("/R");
    facts.rotation = turn.isInteger() ? turn.getIntValueAsInt() : 0;
    if (normal.isDictionary()) facts.on_appearance = detail::stream_text(normal.getKey("/Yes"));
    out.push_back(facts);
  }
  return out;
}

// The object numbers in the first page's /Annots.
inline std::vector<int> page_annotations(const bridge::Bytes& pdf) {
  auto q = detail::parsed(pdf);
  std::vector<int> numbers;
  QPDFObjectHandle page = q->getAllPages().at(0);
  for (QPDFObjectHandle a : page.getKey("/Annots").aitems()) numbers.push_back(a.getObjectID());
  return numbers;
}

// The names of the form dictionary's /DR /Font, joined by a blank.
inline std::string form_fonts(const bridge::Bytes& pdf) {
  auto q = detail::parsed(pdf);
  std::string names;
  for (const std::string& key : q->getRoot().getKey("/AcroForm").getKey("/DR").getKey("/Font").getKeys()) {
    names += (names.empty() ? "" : " ") + key;
  }
  return names;
}

// qpdf --check passes.
inline bool qpdf_check(const bridge::Bytes& pdf) {
  return test::run_tool("qpdf --check '" + test::write_scratch("forms-check.pdf", pdf) + "'").status == 0;
}
inline std::string qpdf_check_output(const bridge::Bytes& pdf) {
  return test::run_tool("qpdf --check '" + test::write_scratch("forms-check.pdf", pdf) + "'").output;
}


}  // namespace folvane::forms
