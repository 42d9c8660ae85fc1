// Small PDFs written by hand for the engine's tests and benchmarks: objects
// in order, a correct cross-reference table, Helvetica as /F1 on every page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace folvane::test {

inline std::string ref(int object) { return std::to_string(object) + " 0 R"; }

struct PageRecipe {
  std::string content;  // the page's content stream
  std::string media_box = "[0 0 612 792]";  // empty: no /MediaBox
  std::optional<std::string> crop_box;
  int rotate = 0;
  std::string extra;  // more page dictionary entries, e.g. "/Annots [5 0 R]"
};

class PdfBuilder {
 public:
  PdfBuilder() {
    pages_ = reserve();
    font_ = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  }

  // A new object number whose body is set later with set().
  int reserve() {
    bodies_.emplace_back();
    return static_cast<int>(bodies_.size());
  }
  void set(int object, std::string body) { bodies_[static_cast<std::size_t>(object - 1)] = std::move(body); }
  int add(std::string body) {
    const int n = reserve();
    set(n, std::move(body));
    return n;
  }
  static std::string stream(const std::string& entries, const std::string& data) {
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  }
  int add_stream(const std::string& entries, const std::string& data) { return add(stream(entries, data)); }

  void page(PageRecipe recipe) { page_recipes_.push_back(std::move(recipe)); }
  // More entries for the catalog (e.g. "/AcroForm 9 0 R") and the
  // document information dictionary (e.g. "/Title (Offerte)").
  void catalog_entries(std::string entries) { catalog_extra_ = std::move(entries); }
  void info_entries(std::string entries) { info_ = std::move(entries); }

  std::vector<std::uint8_t> build() {
    std::string kids;
    for (const PageRecipe& p : page_recipes_) {
      const int content = add_stream("", p.content);
      std::string dict = "<< /Type /Page /Parent " + ref(pages_);
      if (!p.media_box.empty()) dict += " /MediaBox " + p.media_box;
      if (p.crop_box) dict += " /CropBox " + *p.crop_box;
      if (p.rotate) dict += " /Rotate " + std::to_string(p.rotate);
      dict += " /Resources << /Font << /F1 " + ref(font_) + " >> >> /Contents " + ref(content) + " " + p.extra + " >>";
      kids += ref(add(dict)) + " ";
    }
    set(pages_, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_recipes_.size()) + " >>");
    const int catalog = add("<< /Type /Catalog /Pages " + ref(pages_) + " " + catalog_extra_ + " >>");
    const int info = info_.empty() ? 0 : add("<< " + info_ + " >>");

    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + bodies_[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f\r\n";
    for (std::size_t off : offsets) {
      char line[24];
      std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", off);
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " /Root " + ref(catalog);
    if (info) out += " /Info " + ref(info);
    out += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return std::vector<std::uint8_t>(out.begin(), out.end());
  }

 private:
  std::vector<std::string> bodies_;
  std::vector<PageRecipe> page_recipes_;
  std::string catalog_extra_;
  std::string info_;
  int pages_ = 0;
  int font_ = 0;
};

// A document of `count` pages, each holding `content`.
inline std::vector<std::uint8_t> pages_pdf(int count, const std::string& content = "",
                                           const std::string& media_box = "[0 0 612 792]") {
  PdfBuilder b;
  for (int i = 0; i < count; ++i) b.page({content, media_box});
  return b.build();
}

}  // namespace folvane::test
