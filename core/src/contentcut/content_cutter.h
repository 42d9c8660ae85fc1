// The walk of one content stream (a page's or a form's) that a content cut
// makes: the state that places glyphs and builds paths is followed operator
// by operator, and each operator the cut changes gets its replacement text.
// Its parts live by concern: the walk and text state (content_cutter.cpp),
// the show operators' glyphs (shown_glyphs.cpp), paths (drawing_cut.cpp),
// and images and forms (xobject_cut.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>

#include "contentcut/content_items.h"
#include "contentcut/cut_geometry.h"
#include "contentcut/font_metrics.h"
#include "contentcut/glyph_cut.h"

namespace folvane::contentcut {

// The state of the graphics state that places glyphs (q and Q save and
// restore it).
struct Placing {
  Matrix ctm;
  double char_spacing = 0, word_spacing = 0, scale = 1, leading = 0, rise = 0, size = 0;
  const FontMetrics* font = nullptr;
  bool font_set = false;  // a font was set at all (a reader then shows text)
  double line_width = 1;
  bool dashed = false;
  // What a caller carries over to the text it writes in place of cut
  // glyphs: the font's resource name, the fill colour's operators as the
  // content writes them (empty: the initial black), the rendering mode.
  std::string font_name, fill_space, fill;
  int render_mode = 0;
  // The font dictionary set by Tf or gs, for the text of its glyphs.
  QPDFObjectHandle font_object;
};

class Cutter {
 public:
  // `state` is the graphics state the content starts from (a form's: its
  // caller's, with the form's matrix); `nesting` counts the forms around it.
  Cutter(QPDF& pdf, QPDFObjectHandle resources, const CutRequest& request, Placing state = {}, int nesting = 0);

  // The content with its changes; none when the cut cannot be made.
  std::optional<CutContent> run(const std::string& content, std::vector<ContentItem>& items);

  // The resources the cut content needs: the given ones, or a copy in which
  // forms that lost glyphs are replaced.
  QPDFObjectHandle resources() const { return resources_; }
  bool resources_changed() const { return own_resources_; }
  int depth() const { return static_cast<int>(saved_.size()); }
  // Whether an image under an area could not be blackened here (an inline
  // image, samples of another kind); the cut then gives none.
  bool image_refused() const { return image_refused_; }
  bool in_text() const { return in_text_; }

 private:
  // content_cutter.cpp
  bool operate(const std::string& op, std::vector<ContentObject>& args, std::optional<std::string>& replaced);
  void follow_line_moves(const std::string& op, const std::string& content, std::size_t start, std::size_t end);
  void follow_text_style(const std::string& op, const std::vector<ContentObject>& args, const std::string& text);
  void graphics_state(const std::string& name);
  void move_line(double x, double y);
  const FontMetrics* font(const std::string& name);
  const FontMetrics* font_of(QPDFObjectHandle dict, const std::string& name);
  Matrix text_to_user() const { return times(text_, state_.ctm); }
  void close_marked();

  // shown_glyphs.cpp
  struct ShownPart {  // a show operator's string or number (a TJ offset in thousandths)
    bool number = false;
    double thousandths = 0;
    std::string bytes;
  };
  bool show(const std::vector<ContentObject>& args, const std::string& prefix, std::optional<std::string>& replaced);
  bool cut_whole(const ShowOperator& op, const std::vector<ShownPart>& parts, const std::string& prefix,
                 std::optional<std::string>& replaced);
  ShowOperator counted(const std::vector<ContentObject>& args);
  Bounds unplaced_reach(const std::vector<ShownPart>& parts) const;
  GlyphBox box(double width, const Matrix& placed, double dx = 0, double dy = 0) const;
  double tj_unit(const FontMetrics& f) const;
  std::pair<double, double> origin(const Matrix& placed) const;
  std::pair<double, double> vertical_origin(const Matrix& placed, const VerticalStep& v) const;
  void advance_text(double by);
  double glyph_advance(const FontMetrics& f, unsigned code, std::size_t length, double width) const;
  std::optional<Bounds> run_bounds(const std::vector<ShownPart>& parts, const FontMetrics& f) const;
  void describe_cut(const ShowOperator& op, std::size_t taken);

  // drawing_cut.cpp
  static bool op_is_paint(const std::string& op);
  bool path_op(const std::string& op, const std::vector<ContentObject>& args, std::optional<std::string>& replaced);
  void cut_fill(const std::string& op, std::optional<std::string>& replaced);
  void cut_stroke(std::optional<std::string>& replaced);

  // xobject_cut.cpp
  bool form(const std::string& name, std::optional<std::string>& replaced);
  QPDFObjectHandle stream_copy(QPDFObjectHandle original, std::string data);
  std::string draw_instead(const std::string& name, QPDFObjectHandle copy);
  bool unit_square_meets() const;
  bool cover_pixels(std::string& samples, int components, int width, int height, unsigned char value,
                    bool cmyk_black) const;
  bool image(const std::string& name, QPDFObjectHandle x, std::optional<std::string>& replaced);
  QPDFObjectHandle xobjects();

  struct Edit {
    std::size_t start = 0, end = 0;
    std::string text;
    std::size_t described = SIZE_MAX;  // the CutOperator it replaces, if any
  };
  struct Marked {
    std::size_t start = 0, end = 0;
    std::vector<ContentObject> args;
    std::size_t removed_before = 0;
  };
  // The path being built: its subpaths' points in user space.
  struct Path {
    bool open = false, plain = true, clips = false;
    std::size_t start = 0;
    std::vector<std::vector<std::pair<double, double>>> subpaths;
  };
  static constexpr std::string_view kPathStarts = " m re ";
  static constexpr std::string_view kPaints = " S s f F f* B B* b b* n ";
  static constexpr const char* kSpokenKeys[] = {"/ActualText", "/Alt", "/E"};

  QPDF* pdf_;
  const CutRequest& request_;
  QPDFObjectHandle resources_;
  bool own_resources_ = false;
  QPDFObjectHandle fonts_;
  QPDFObjectHandle properties_;
  Placing state_;
  int nesting_ = 0;
  std::vector<Placing> saved_;
  Matrix text_, line_;
  bool in_text_ = false;
  OperatorPlace before_;  // the state before the operator being followed
  std::string moves_;     // OperatorPlace::moves of the text object being followed
  double leading_at_bt_ = 0;
  std::size_t text_objects_ = 0;  // show operators counted as text objects
  Path path_;
  std::size_t path_start_ = 0;
  bool failed_ = false;  // a drawing met an area that cannot be cut here
  bool image_refused_ = false;
  bool lost_position_ = false;
  std::map<std::string, std::pair<int, int>> form_draws_;  // drawn, replaced
  std::vector<QPDFObjGen> within_;  // the forms around the content, outermost first
  std::vector<Edit> edits_;
  std::vector<Marked> marked_;
  std::map<std::string, std::optional<FontMetrics>> metrics_;
  CutContent out_;
};

}  // namespace folvane::contentcut
