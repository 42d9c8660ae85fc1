/*
 * Assembles a PDF in memory from object text held in two maps keyed by object number. Numbers come
 * from one shared counter, so a body can refer to an object whose text is set later. finish writes
 * the streams first as plain objects, then groups the other objects into compressed containers,
 * and ends with the cross-reference stream. Each step records in one table where its objects went,
 * and that table is written last.
 */
#include "long_structures/packed_file.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace folvane::test {
namespace {

constexpr int kPerStream = 100;

std::string deflated(const std::string& data) {
  // compressBound gives the worst-case size; compress2 then overwrites size with the length really
  // used, which the resize below cuts the buffer to.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(),
                Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("zlib");
  }
  out.resize(size);
  return out;
}

// One cross-reference stream entry, fields of 1, 4 and 2 bytes.
void put_entry(std::string& xref, int type, std::uint64_t field2, unsigned field3) {
  xref.push_back(static_cast<char>(type));
  // Most significant byte first, so 0x01020304 becomes 01 02 03 04. The widths written here must
  // match the /W array in finish.
  for (int shift = 24; shift >= 0; shift -= 8) xref.push_back(static_cast<char>((field2 >> shift) & 0xFF));
  xref.push_back(static_cast<char>((field3 >> 8) & 0xFF));
  xref.push_back(static_cast<char>(field3 & 0xFF));
}

// For type 1, field2 is the byte offset and field3 the generation; for type 2, field2 is the
// container's number and field3 the index inside it. A number reserved but never set keeps type 0,
// a free entry.
struct Entry {
  int type = 0;
  std::uint64_t field2 = 0;
  unsigned field3 = 0;
};

}  // namespace

std::string ref(int number) { return std::to_string(number) + " 0 R"; }

int PackedFile::add(std::string body) {
  const int number = next_++;
  objects_[number] = std::move(body);
  return number;
}

void PackedFile::set(int number, std::string body) { objects_[number] = std::move(body); }

int PackedFile::add_stream(std::string dictionary, std::string data) {
  const int number = next_++;
  streams_[number] = {std::move(dictionary), std::move(data)};
  return number;
}

bridge::Bytes PackedFile::finish(int root) const {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  // A local copy numbers the containers and the cross-reference stream, so finish leaves the
  // object unchanged.
  int next = next_;
  std::vector<Entry> entries(static_cast<std::size_t>(next_));
  entries[0] = {0, 0, 0xFFFF};
  const auto start_object = [&](int number) {
    if (static_cast<std::size_t>(number) >= entries.size()) entries.resize(static_cast<std::size_t>(number) + 1);
    // The offset is out.size(), so this must run before the object's first byte is appended.
    entries[static_cast<std::size_t>(number)] = {1, out.size(), 0};
    out += std::to_string(number) + " 0 obj\n";
  };
  const auto write_stream = [&](int number, const std::string& dictionary, const std::string& data) {
    start_object(number);
    out += "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n";
    out += data;
    out += "\nendstream\nendobj\n";
  };
  for (const auto& [number, stream] : streams_) write_stream(number, stream.first, stream.second);

  for (auto it = objects_.begin(); it != objects_.end();) {
    const int container = next++;
    std::string header, bodies;
    int count = 0;
    for (; it != objects_.end() && count < kPerStream; ++it, ++count) {
      // The offset is taken before the body is appended and counts from /First: after a
      // 5-character body and its newline, the next object's offset is 6.
      header += std::to_string(it->first) + " " + std::to_string(bodies.size()) + " ";
      bodies += it->second + "\n";
      entries[static_cast<std::size_t>(it->first)] = {2, static_cast<std::uint64_t>(container),
                                                      static_cast<unsigned>(count)};
    }
    write_stream(container,
                 "/Type /ObjStm /N " + std::to_string(count) + " /First " + std::to_string(header.size()) +
                     " /Filter /FlateDecode",
                 deflated(header + bodies));
  }

  const int xref_number = next++;
  // Registered before the table is serialised, so that the stream's own entry and the final /Size
  // are included.
  start_object(xref_number);
  std::string xref;
  for (const Entry& e : entries) put_entry(xref, e.type, e.field2, e.field3);
  const std::string packed = deflated(xref);
  const std::uint64_t start = entries[static_cast<std::size_t>(xref_number)].field2;
  out += "<< /Type /XRef /Size " + std::to_string(entries.size()) + " /W [1 4 2] /Root " + ref(root) +
         " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
         "\nendstream\nendobj\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
  return bridge::Bytes(out.begin(), out.end());
}

}  // namespace folvane::test
