/*
 * Turns the placeholder annotations in a saved file into form fields by appending one incremental
 * update. It first reads the last cross-reference section and locates the placeholders, then
 * collects new and rewritten objects in a list, drawing object numbers from a single counter.
 * Rewritten holders and the catalog step follow the loop over the fields, because they need its
 * complete replacements and references. The file bytes are changed at the very end, so a failure
 * reported before that leaves nothing half written.
 */
#include "forms/form_field_writer.h"

#include <algorithm>
#include <map>
#include <variant>

#include "forms/field_appearance.h"
#include "forms/field_names.h"
#include "forms/form_dictionary.h"
#include "forms/placeholder_lookup.h"
#include "incremental/byte_scan.h"
#include "incremental/object_locate.h"
#include "incremental/update_writer.h"
#include "pdfstr/pdf_strings.h"
#include "util/unicode_whitespace.h"

namespace folvane::forms {
namespace {

using incremental::UpdateObject;

engine::EngineError failure(const std::string& reason) {
  return engine::EngineError::pdf("formuliervelden schrijven: " + reason);
}

std::string ref_text(std::uint64_t number, std::uint64_t generation) {
  return std::to_string(number) + " " + std::to_string(generation) + " R";
}

}  // namespace

engine::Result<bridge::Bytes> form_field_writer(bridge::Bytes file, const std::vector<FieldPlaceholder>& placeholders) {
  // This view, and the offsets and views taken from it, point into file. Nothing may append to
  // file until the last of them has been used.
  const std::string_view text = incremental::as_text(file);
  auto section = incremental::read_previous_section(text);
  if (auto* refusal = std::get_if<incremental::SectionRefusal>(&section)) return failure(refusal->reason);
  const auto& previous = std::get<incremental::PreviousSection>(section);

  // /Size is one more than the highest object number, so it is the first free one. With 40 the
  // fonts get 40 and 41, and a text field after them has its appearance in 42.
  std::uint64_t next = previous.size;
  const std::uint64_t helv = next++, zadb = next++;
  std::vector<UpdateObject> objects{{helv, 0, std::string(kHelveticaFont)}, {zadb, 0, std::string(kZapfDingbatsFont)}};

  // One pass each over the file: the placeholders by their delimited names,
  // and the field names earlier batches left.
  std::vector<std::string> names;
  names.reserve(placeholders.size());
  for (const FieldPlaceholder& p : placeholders) names.push_back(p.name);
  // The names were pushed in the order of the placeholders, so positions[i] belongs to
  // placeholders[i].
  const auto positions = locate_names(text, names);
  FieldNameIndex field_names(text, {kTextFieldBase, kCheckBoxBase});
  // A header must be where the cross-reference table puts its object: a
  // comment on the page whose text reads like one ("3 0 obj") is no object.
  const HeaderCheck starts_object = [&](const ObjectId& id, std::size_t start) {
    const auto range = incremental::find_object(text, previous.startxref, id.number, id.generation);
    return range && range->begin == start;
  };

  // Objects that hold placeholders written inside them (PDFium puts the
  // annotations it adds directly into the page's /Annots array): each is
  // rewritten once, its placeholders replaced by references to the widgets.
  struct Replacement {
    std::size_t begin, end;
    std::string ref;
  };
  struct Holder {
    PlaceholderSite site;
    std::vector<Replacement> replacements;
  };
  std::map<std::pair<std::uint64_t, std::uint64_t>, Holder> holders;

  std::string refs;
  for (std::size_t i = 0; i < placeholders.size(); ++i) {
    const FieldPlaceholder& field = placeholders[i];
    if (!positions[i]) return failure("veld niet teruggevonden");
    const auto site = placeholder_site(text, *positions[i], starts_object);
    if (!site) return failure("veldobject niet gevonden");

    const FieldBox box = field_box(field);
    std::string dictionary;
    if (field.kind == FieldKind::text) {
      const std::uint64_t appearance = next++;
      // The empty /Tx marked content is the place where a viewer puts the field's text once it is
      // filled in.
      objects.push_back({appearance, 0, form_xobject(box, field_background(box.w, box.h) + "/Tx BMC EMC")});
      dictionary = text_field_dictionary(field, pdfstr::pdf_text_string(field_names.unique_name(kTextFieldBase)),
                                         appearance);
    } else {
      // Both appearances are written whatever the starting state, because the box can be switched
      // later.
      const std::uint64_t off = next++, on = next++;
      objects.push_back({off, 0, form_xobject(box, field_background(box.w, box.h))});
      objects.push_back({on, 0, form_xobject(box, field_background(box.w, box.h) + check_tick(box.w, box.h))});
      dictionary =
          check_box_dictionary(field, pdfstr::pdf_text_string(field_names.unique_name(kCheckBoxBase)), on, off);
    }
    // A placeholder with an object of its own hands its number to the widget, so references from
    // the page stay valid. One written inside another object gets a new number, and that object
    // must be rewritten to refer to it.
    ObjectId widget = site->object;
    if (!site->whole_object) {
      widget = ObjectId{next++, 0};
      // try_emplace keeps the holder that the first placeholder made; later ones in the same
      // object just add their replacement.
      Holder& holder = holders.try_emplace({site->object.number, site->object.generation}, Holder{*site, {}})
                           .first->second;
      // Blanks around it: PDFium writes the dictionaries of an array back to back.
      holder.replacements.push_back(
          {site->dict_begin, site->dict_end, " " + ref_text(widget.number, widget.generation) + " "});
    }
    objects.push_back({widget.number, widget.generation, std::move(dictionary)});
    if (!refs.empty()) refs += ' ';
    refs += ref_text(widget.number, widget.generation);
  }
  for (auto& [id, holder] : holders) {
    std::string body(text.substr(holder.site.body_begin, holder.site.body_end - holder.site.body_begin));
    // Replaced from back to front, because a replacement of another length shifts what comes after
    // it. With the body at 1000 and dictionaries at 1100 and 1300, offset 300 is handled first and
    // offset 100 is still right.
    std::sort(holder.replacements.begin(), holder.replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.begin > b.begin; });
    for (const Replacement& r : holder.replacements) {
      body.replace(r.begin - holder.site.body_begin, r.end - r.begin, r.ref);
    }
    objects.push_back({id.first, id.second, std::string(util::trim_whitespace(body))});
  }

  const FormContext context{text, previous.startxref, previous.root, refs, helv, zadb};
  // Runs before /Size is written, since it may take one more number from next.
  auto form = catalog_step(context, next);
  if (!form) return failure(form.error());
  for (UpdateObject& o : form.value()) objects.push_back(std::move(o));

  if (!incremental::within_object_numbers(next)) return failure(incremental::kNoFreeObjectNumbers);
  // /Prev links the new section to the old one, through which unchanged objects are still found.
  // /Info and /ID are repeated because a reader starts from the newest trailer.
  std::string entries = " /Size " + std::to_string(next) + " /Root " +
                        ref_text(previous.root.number, previous.root.generation) + " /Prev " +
                        std::to_string(previous.startxref);
  if (previous.info) entries += " /Info " + ref_text(previous.info->number, previous.info->generation);
  if (previous.id) entries += " /ID " + *previous.id;

  // From here on file grows and may move in memory, so text and the context built on it are no
  // longer used.
  incremental::append_line_break_if_needed(file);
  const std::string xref = incremental::append_objects(file, std::move(objects));
  incremental::append_trailer(file, xref, entries);
  return file;
}

}  // namespace folvane::forms
