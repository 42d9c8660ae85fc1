/*
 * Appends updates to a finished PDF with cross-reference data written by hand, so that it can say
 * things an ordinary writer would not. Each public function builds the object texts and gives them
 * to with_raw_update with a callback, which writes the cross-reference section from the objects'
 * offsets and the previous section's position. The catalog is taken to be object 1 throughout.
 */
#include "forged_updates.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace folvane::test {
namespace {

std::string body_text(int number, int generation, const std::string& body) {
  return std::to_string(number) + " " + std::to_string(generation) + " obj\n" + body + "\nendobj\n";
}

// A table entry must be exactly 20 bytes, as readers find entries by multiplying. Offset 14 with
// generation 2 gives "0000000014 00002 n" and the two line end bytes.
std::string entry(std::size_t offset, int generation, char kind) {
  char line[32];
  std::snprintf(line, sizeof line, "%010zu %05d %c\r\n", offset, generation, kind);
  return line;
}

// The last trailer's /Size.
int size_of(const Octets& pdf) {
  static const std::string key = "/Size ";
  // Searches for the last match, as each update brings its own /Size and the newest one counts.
  const auto it = std::find_end(pdf.begin(), pdf.end(), key.begin(), key.end());
  if (it == pdf.end()) throw std::runtime_error("no /Size");
  return std::stoi(std::string(it + static_cast<std::ptrdiff_t>(key.size()), pdf.end()));
}

std::string trailer(int size, std::size_t previous) {
  return "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R /Prev " + std::to_string(previous) + " >>\n";
}

// `value` as `width` big-endian octets.
std::string be(std::size_t value, int width) {
  std::string out(static_cast<std::size_t>(width), '\0');
  // Fills from the right, one octet a turn: 300 in width 4 becomes 00 00 01 2C. Bits that do not
  // fit the width are dropped.
  for (int i = width - 1; i >= 0; --i, value >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
  return out;
}

}  // namespace

Octets redefined_under_generation(const Octets& pdf, int number, int generation, const std::string& body) {
  // /Size must exceed every object number, so it grows when number is new to the file.
  const int size = std::max(size_of(pdf), number + 1);
  return with_raw_update(pdf, {body_text(number, generation, body)}, [&](const auto& offsets, std::size_t previous) {
    return "xref\n" + std::to_string(number) + " 1\n" + entry(offsets[0], generation, 'n') + trailer(size, previous);
  });
}

Octets listed_twice(const Octets& pdf, int number, const std::string& body) {
  // Looked up in the file as it stands before the update, so the first entry leads to the old
  // body.
  const std::size_t now = offset_of(pdf, number);
  const int size = std::max(size_of(pdf), number + 1);
  return with_raw_update(pdf, {body_text(number, 0, body)}, [&](const auto& offsets, std::size_t previous) {
    const std::string subsection = "\n" + std::to_string(number) + " 1\n";
    return "xref" + subsection + entry(now, 0, 'n') + std::to_string(number) + " 1\n" + entry(offsets[0], 0, 'n') +
           trailer(size, previous);
  });
}

Octets in_object_stream_twice(const Octets& pdf, int number, const std::string& first, const std::string& second,
                              const std::string& extra) {
  // Object stream 41, the extra object 42, the cross-reference stream 43.
  const std::string objects = first + "\n" + second + "\n";
  // Pairs of object number and offset, counted from /First. With number 10 and a first body of 5
  // characters this is "10 0 10 6 ", the 6 taking in the line break between the bodies.
  std::string header = std::to_string(number) + " 0 " + std::to_string(number) + " " + std::to_string(first.size() + 1) + " ";
  // Padded with spaces to the 32 octets that /First states; a longer header would be cut off.
  header.resize(32, ' ');
  const std::string data = header + objects;
  const std::string stream = "<< /Type /ObjStm /N 2 /First 32 /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                             data + "\nendstream";
  const int size = std::max(size_of(pdf), 44);
  const std::size_t start = pdf.size();
  const std::string forty_one = body_text(41, 0, stream), forty_two = body_text(42, 0, extra);
  // The cross-reference stream lists itself, so its offset is needed before it is written. The sum
  // holds only while the two objects follow the end of pdf directly.
  const std::size_t at43 = start + forty_one.size() + forty_two.size();
  return with_raw_update(pdf, {forty_one, forty_two}, [&](const auto& offsets, std::size_t previous) {
    // Rows of 1 + 4 + 2 octets, 28 in all. Type 2 places the object in stream 41 at index 0,
    // though the header there names it at index 1 too; the type 1 rows give the offsets of 41, 42
    // and 43.
    const std::string rows = std::string("\x02") + be(41, 4) + be(0, 2) + "\x01" + be(offsets[0], 4) + be(0, 2) + "\x01" +
                             be(offsets[1], 4) + be(0, 2) + "\x01" + be(at43, 4) + be(0, 2);
    // Object `number` alone, then 41 to 43.
    return "43 0 obj\n<< /Type /XRef /Size " + std::to_string(size) + " /W [1 4 2] /Index [" + std::to_string(number) +
           " 1 41 3] /Root 1 0 R /Prev " + std::to_string(previous) + " /Length " + std::to_string(rows.size()) +
           " >>\nstream\n" + rows + "\nendstream\nendobj\n";
  });
}

}  // namespace folvane::test
