#include "compress/page_survey.h"

#include <exception>
#include <optional>
#include <set>
#include <vector>

#include "compress/image_target.h"

namespace folvane::compress {
namespace {

// How far up the tree a page's media box is looked for (the page itself
// counts as the first step).
constexpr int kBoxSteps = 32;

struct Node {
  QPDFObjectHandle node;
  int depth = 0;
  QPDFObjectHandle box;  // the nearest ancestor's media box; null for none
  int box_depth = 0;
};

}  // namespace

PageSurvey survey_and_drop_pages(QPDF& pdf) {
  PageSurvey survey;
  std::set<QPDFObjGen> met;
  std::vector<Node> todo{{pdf.getRoot().getKey("/Pages"), 0, QPDFObjectHandle::newNull(), 0}};
  while (!todo.empty()) {
    Node item = std::move(todo.back());
    todo.pop_back();
    QPDFObjectHandle node = item.node;
    if (node.isIndirect() && !met.insert(node.getObjGen()).second) continue;
    if (!node.isDictionary()) continue;
    QPDFObjectHandle own = node.getKey("/MediaBox");
    if (own.isArray()) {
      item.box = own;
      item.box_depth = item.depth;
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray()) {
      for (QPDFObjectHandle kid : kids.aitems()) {
        if (kid.isDictionary()) todo.push_back({kid, item.depth + 1, item.box, item.box_depth});
      }
      continue;
    }
    ++survey.pages;
    if (item.box.isArray() && item.depth - item.box_depth < kBoxSteps) {
      try {
        const auto side = longest_side(item.box);
        if (side && *side > survey.largest_side) survey.largest_side = *side;
      } catch (const std::exception&) {
        // a box that cannot be read adds nothing
      }
    }
    if (node.isIndirect()) let_go(pdf, node.getObjGen());
  }
  return survey;
}

}  // namespace folvane::compress
