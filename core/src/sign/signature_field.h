// The objects a new signature field needs in the document's object graph:
// the field with its widget, the page's /Annots and the form's /Fields,
// each serialised by qpdf and queued for the incremental update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "incremental/update_writer.h"

namespace folvane::sign {

using QueuedObjects = std::vector<incremental::UpdateObject>;

// One object in PDF syntax, its indirect children as references.
std::string serialize_object(QPDFObjectHandle object);

// Appends "n 0 R" to the array behind `key` of `dictionary`. An indirect
// array is copied, queued under its own id (replacing an earlier queued copy)
// and the dictionary is left alone: answers false. An inline array is
// extended, anything else replaced by [n 0 R]: answers true. Throws qpdf's
// exceptions, and std::runtime_error when an indirect value is no array.
bool add_reference_to_array(QPDF& pdf, QPDFObjectHandle& dictionary, const std::string& key, std::uint64_t n,
                            QueuedObjects& queue);

// A reference to object n, generation 0, which need not exist yet.
QPDFObjectHandle reference_to(QPDF& pdf, std::uint64_t n);

// Queues the object under `id`, replacing what was queued there.
void queue_object(QueuedObjects& queue, QPDFObjGen id, std::string body);

}  // namespace folvane::sign
