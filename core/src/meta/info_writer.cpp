#include "meta/info_writer.h"

#include <string>
#include <utility>
#include <vector>

#include "incremental/byte_scan.h"
#include "incremental/dict_scan.h"
#include "incremental/update_writer.h"
#include "pdfstr/pdf_strings.h"

namespace folvane::meta {
namespace {

using incremental::ByteRange;
using incremental::ObjectRef;

engine::EngineError failure(std::string_view reason) {
  return engine::EngineError::pdf("metadata schrijven: " + std::string(reason));
}

std::string info_dictionary(const InfoRecord& record) {
  std::string dict = "<<";
  for (std::size_t i = 0; i < kInfoFieldCount; ++i) {
    const auto& value = record.values[i];
    if (!value || value->empty()) continue;
    dict += " /";
    dict += kInfoKeys[i];
    dict += ' ';
    dict += pdfstr::pdf_text_string(*value);
  }
  return dict + " >>";
}

}  // namespace

std::optional<ObjectRef> catalog_metadata_ref(std::string_view file, ByteRange catalog) {
  if (catalog.end > file.size() || catalog.begin > catalog.end) return std::nullopt;
  const std::string_view text = file.substr(catalog.begin, catalog.size());
  const std::size_t open = text.find("<<");
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view dict = text.substr(open);
  const auto end = incremental::dict_end(dict);
  if (!end) return std::nullopt;
  return incremental::dict_ref(dict.substr(0, *end), "/Metadata");
}

std::optional<engine::EngineError> info_writer(bridge::Bytes& file, const InfoRecord& record) {
  const std::string_view text = incremental::as_text(file);
  auto read = incremental::read_previous_section(text);
  if (auto* refusal = std::get_if<incremental::SectionRefusal>(&read)) return failure(refusal->reason);
  const auto& section = std::get<incremental::PreviousSection>(read);

  std::optional<ObjectRef> metadata;
  if (const auto catalog = incremental::find_object(text, section.startxref, section.root.number,
                                                    section.root.generation)) {
    metadata = catalog_metadata_ref(text, *catalog);
  }

  // Both old objects are located and checked before either is touched. An
  // /Info that names the catalog (a broken producer's) leaves it in place:
  // blanking it would take the whole document with it.
  std::vector<std::pair<ObjectRef, ByteRange>> blanks;
  for (const auto& ref : {section.info, metadata}) {
    if (!ref || *ref == section.root) continue;
    const auto range = incremental::find_object(text, section.startxref, ref->number, ref->generation);
    if (!range) return failure("oude documentgegevens niet gevonden om te wissen");
    if (!incremental::can_blank_object(*range, *ref)) return failure("oude documentgegevens wissen mislukt");
    blanks.emplace_back(*ref, *range);
  }
  for (const auto& [ref, range] : blanks) incremental::blank_object(file, range, ref);

  const std::uint64_t number = section.size;
  incremental::append_line_break_if_needed(file);
  const std::string xref = incremental::append_objects(file, {{number, 0, info_dictionary(record)}});
  std::string entries = " /Size " + std::to_string(number + 1) + " /Root " + section.root_ref + " /Info " +
                        std::to_string(number) + " 0 R /Prev " + std::to_string(section.startxref);
  if (section.id) entries += " /ID " + *section.id;
  incremental::append_trailer(file, xref, entries);
  return std::nullopt;
}

}  // namespace folvane::meta
