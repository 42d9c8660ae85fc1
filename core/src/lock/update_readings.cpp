/*
 * Compares what the cross-reference sections added after a signed revision say with the bytes and
 * object streams they point at, and refuses when readers could disagree. Control runs from
 * updates_read_one_way to read_one_way, which follows the section chain from the last startxref
 * back to the revision, then checks the collected entries together. Lexer reads the raw bytes;
 * Reader uses it for both section forms and hands dictionaries and stream filters to qpdf.
 * Sections are read from the file itself because qpdf's merged table no longer shows conflicting
 * entries. A failed parse or a qpdf exception counts as a refusal.
 */
#include "lock/update_readings.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace folvane::lock {
namespace {

using Handle = QPDFObjectHandle;
using Span = std::span<const std::uint8_t>;

// More sections than any signing workflow writes; a chain longer is refused.
constexpr int kMaxSections = 4096;

// One cross-reference entry: type 0 free, 1 at an offset (second) under a
// generation (third), 2 in an object stream (second) at an index (third).
struct Entry {
  long long number = 0;
  int type = 0;
  long long second = 0;
  long long third = 0;
};

struct Section {
  std::vector<Entry> entries;
  std::optional<long long> prev;
  std::optional<long long> xref_stream;  // a table's /XRefStm
};

// The six white-space bytes of PDF syntax, NUL among them.
bool whitespace(std::uint8_t c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Reads the file's own bytes: numbers and keywords between white space and
// comments, as the cross-reference syntax has them.
class Lexer {
 public:
  explicit Lexer(Span file) : file_(file) {}

  std::size_t at() const { return at_; }
  // Takes a place beyond the end too; the reading methods compare it with the file's size before
  // they touch a byte.
  void seek(std::size_t at) { at_ = at; }

  void skip_space() {
    while (at_ < file_.size()) {
      if (whitespace(file_[at_])) {
        ++at_;
      } else if (file_[at_] == '%') {
        while (at_ < file_.size() && file_[at_] != '\n' && file_[at_] != '\r') ++at_;
      } else {
        break;
      }
    }
  }

  // An unsigned integer of at most 18 digits.
  std::optional<long long> number() {
    skip_space();
    long long v = 0;
    std::size_t n = 0;
    while (at_ < file_.size() && digit(file_[at_])) {
      // Eighteen digits stay below the limit of long long, about 9.2e18, so the sum cannot
      // overflow. Leading zeros count as digits: 0000000017 uses ten of them and gives 17.
      if (++n > 18) return std::nullopt;
      v = v * 10 + (file_[at_++] - '0');
    }
    return n == 0 ? std::nullopt : std::optional<long long>(v);
  }

  // Moves past the word only on a match; on a failure just the space before it has been skipped,
  // so another keyword or number can be tried from there.
  bool keyword(std::string_view word) {
    skip_space();
    // The min keeps the unsigned subtraction from wrapping when the place lies beyond the end.
    if (file_.size() - std::min(at_, file_.size()) < word.size()) return false;
    if (!std::equal(word.begin(), word.end(), file_.begin() + static_cast<std::ptrdiff_t>(at_))) return false;
    const std::size_t end = at_ + word.size();
    // The word must end at white space or an opening delimiter: "trailer<<" matches trailer,
    // "xref0" does not match xref.
    if (end < file_.size() && !whitespace(file_[end]) && std::string_view("<[(/%").find(char(file_[end])) == std::string_view::npos) {
      return false;
    }
    at_ = end;
    return true;
  }

  // One entry letter of a table: 'n' or 'f'.
  std::optional<char> letter() {
    skip_space();
    if (at_ >= file_.size() || (file_[at_] != 'n' && file_[at_] != 'f')) return std::nullopt;
    return char(file_[at_++]);
  }

 private:
  Span file_;
  std::size_t at_ = 0;
};

class Reader {
 public:
  // Keeps references to the file's bytes and to the later document, so both must outlive it. The
  // Buffer does not own the bytes and is merely read, which is why the const can be cast away.
  Reader(Span file, QPDF& after)
      : file_(file),
        buffer_(const_cast<unsigned char*>(file.data()), file.size()),
        input_(std::make_shared<BufferInputSource>("update", &buffer_)),
        after_(after) {
    scratch_.setSuppressWarnings(true);
    scratch_.emptyPDF();
  }

  std::optional<Section> section(std::size_t at) {
    Lexer lex(file_);
    lex.seek(at);
    if (lex.keyword("xref")) return table(lex);
    // The failed keyword may have skipped space, so the stream form starts again from the given
    // place.
    lex.seek(at);
    return stream(lex);
  }

  // Whether the object at `offset` begins "number generation obj".
  bool header_names(long long offset, long long number, long long generation) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= file_.size()) return false;
    Lexer lex(file_);
    lex.seek(static_cast<std::size_t>(offset));
    // The && reads the three parts in file order. A number that cannot be read is an empty
    // optional and unequal to the one expected.
    return lex.number() == number && lex.number() == generation && lex.keyword("obj");
  }

 private:
  // A dictionary at the lexer's place, read by qpdf's parser.
  Handle dictionary(Lexer& lex) {
    lex.skip_space();
    // Lexer and qpdf's input each have a place of their own: it is carried over before the parse
    // and back after it, so the lexer goes on behind the dictionary. References inside it resolve
    // in the later document.
    input_->seek(static_cast<qpdf_offset_t>(lex.at()), SEEK_SET);
    QPDFTokenizer tokenizer;
    bool empty = false;
    Handle dict = Handle::parse(input_, "update", tokenizer, empty, nullptr, &after_);
    lex.seek(static_cast<std::size_t>(input_->tell()));
    return dict.isDictionary() ? dict : Handle::newNull();
  }

  // A direct integer entry; absent when missing, nothing when of another kind.
  static bool direct_integer(Handle dict, const char* key, std::optional<long long>& out) {
    if (!dict.hasKey(key)) return true;
    Handle v = dict.getKey(key);
    // An indirect value would have to be looked up through the very tables being read, so it is
    // refused; a missing key leaves out empty and is no error.
    if (v.isIndirect() || !v.isInteger() || v.getIntValue() < 0) return false;
    out = v.getIntValue();
    return true;
  }

  std::optional<Section> table(Lexer& lex) {
    Section out;
    for (;;) {
      if (lex.keyword("trailer")) break;
      // The two declarations are evaluated in order, so start is read before count.
      const std::optional<long long> start = lex.number(), count = lex.number();
      // An entry takes more than one byte, so a count above the file's size cannot be true; the
      // bound also keeps start + k from overflowing.
      if (!start || !count || *count > static_cast<long long>(file_.size())) return std::nullopt;
      for (long long k = 0; k < *count; ++k) {
        const std::optional<long long> second = lex.number(), third = lex.number();
        const std::optional<char> kind = lex.letter();
        if (!second || !third || !kind) return std::nullopt;
        // A subsection "5 2" gives the numbers 5 and 6; the line "0000000017 00000 n" becomes type
        // 1, second 17, third 0.
        out.entries.push_back({*start + k, *kind == 'n' ? 1 : 0, *second, *third});
      }
    }
    Handle trailer = dictionary(lex);
    if (!trailer.isDictionary() || !direct_integer(trailer, "/Prev", out.prev) ||
        !direct_integer(trailer, "/XRefStm", out.xref_stream)) {
      return std::nullopt;
    }
    return out;
  }

  std::optional<Section> stream(Lexer& lex) {
    if (!lex.number() || !lex.number() || !lex.keyword("obj")) return std::nullopt;
    Handle dict = dictionary(lex);
    if (!dict.isDictionary() || !dict.getKey("/Type").isName() || dict.getKey("/Type").getName() != "/XRef") {
      return std::nullopt;
    }
    if (!lex.keyword("stream")) return std::nullopt;
    std::size_t data = lex.at();
    // Skips the line end after the keyword, which is not part of the data. The place stays within
    // the file, so the subtraction in the length check cannot wrap.
    if (data < file_.size() && file_[data] == '\r') ++data;
    if (data < file_.size() && file_[data] == '\n') ++data;
    Handle length = dict.getKey("/Length");
    if (!length.isInteger() || length.getIntValue() < 0 ||
        static_cast<unsigned long long>(length.getIntValue()) > file_.size() - data) {
      return std::nullopt;
    }
    const std::string raw(file_.begin() + static_cast<std::ptrdiff_t>(data),
                          file_.begin() + static_cast<std::ptrdiff_t>(data + static_cast<std::size_t>(length.getIntValue())));
    // The stream's filters decoded by qpdf, on a copy in a document of its own.
    Handle copy = Handle::newStream(&scratch_);
    // Objects of one QPDF cannot be put into another, so filter and parameters go over as text. A
    // missing key is written as null and parsed back as null.
    copy.replaceStreamData(raw, Handle::parse(dict.getKey("/Filter").unparseResolved()),
                           Handle::parse(dict.getKey("/DecodeParms").unparseResolved()));
    const std::shared_ptr<Buffer> decoded = copy.getStreamData(qpdf_dl_generalized);
    Section out;
    if (!direct_integer(dict, "/Prev", out.prev)) return std::nullopt;
    return rows(dict, *decoded, out) ? std::optional<Section>(std::move(out)) : std::nullopt;
  }

  // The entries of a cross-reference stream's decoded data.
  static bool rows(Handle dict, const Buffer& data, Section& out) {
    // With widths 1 2 1 a row has four bytes: 01 01 F4 00 is type 1, second 500, third 0.
    Handle widths = dict.getKey("/W"), size = dict.getKey("/Size");
    if (!widths.isArray() || widths.getArrayNItems() != 3 || !size.isInteger()) return false;
    int w[3];
    for (int i = 0; i < 3; ++i) {
      Handle v = widths.getArrayItem(i);
      if (!v.isInteger() || v.getIntValue() < 0 || v.getIntValue() > 8) return false;
      w[i] = static_cast<int>(v.getIntValue());
    }
    if (size.getIntValue() < 0 || size.getIntValue() > INT32_MAX) return false;
    // Pairs of first number and count. Without /Index one run covers 0 up to /Size; an /Index of 3
    // 2 10 1 stands for the numbers 3, 4 and 10.
    std::vector<long long> index = {0, size.getIntValue()};
    if (Handle given = dict.getKey("/Index"); given.isArray()) {
      index.clear();
      for (Handle v : given.getArrayAsVector()) {
        if (!v.isInteger() || v.getIntValue() < 0 || v.getIntValue() > INT32_MAX) return false;
        index.push_back(v.getIntValue());
      }
    } else if (!given.isNull()) {
      return false;
    }
    if (index.size() % 2 != 0) return false;
    const std::size_t row = static_cast<std::size_t>(w[0] + w[1] + w[2]);
    // Rows without bytes would pass the size check below each time, and the counts alone could
    // then ask for billions of entries.
    if (row == 0) return false;
    const unsigned char* bytes = data.getBuffer();
    std::size_t at = 0;
    // Reads a big-endian number and moves on. A width of 0 takes no bytes and gives the fallback,
    // which is type 1 for the first field and 0 for the others.
    const auto field = [&](int width, long long fallback) {
      if (width == 0) return fallback;
      long long v = 0;
      for (int i = 0; i < width; ++i) v = (v << 8) | bytes[at++];
      return v;
    };
    for (std::size_t i = 0; i < index.size(); i += 2) {
      for (long long k = 0; k < index[i + 1]; ++k) {
        // Checked before each row, so at never passes the end and the subtraction cannot wrap.
        if (data.getSize() - at < row) return false;
        Entry e;
        e.number = index[i] + k;
        e.type = static_cast<int>(field(w[0], 1));
        e.second = field(w[1], 0);
        e.third = field(w[2], 0);
        out.entries.push_back(e);
      }
    }
    return true;
  }

  Span file_;
  Buffer buffer_;
  std::shared_ptr<InputSource> input_;
  QPDF& after_;
  QPDF scratch_;
};

// Where the last "startxref" of the file points; nothing when it lies
// before `from` or reads no number.
std::optional<std::size_t> last_startxref(Span file, std::size_t from) {
  static constexpr std::string_view word = "startxref";
  // Needs from to be within the file, which updates_read_one_way has made sure of. The number
  // found is not checked against the file's size here; read_one_way does that.
  const auto it = std::find_end(file.begin() + static_cast<std::ptrdiff_t>(from), file.end(), word.begin(), word.end());
  if (it == file.end()) return std::nullopt;
  Lexer lex(file);
  lex.seek(static_cast<std::size_t>(it - file.begin()) + word.size());
  const std::optional<long long> at = lex.number();
  if (!at) return std::nullopt;
  return static_cast<std::size_t>(*at);
}

// The numbers an object stream's header lists, in order; nothing when the
// header cannot be read.
std::optional<std::vector<long long>> stream_header(Handle objects) {
  Handle count = objects.getDict().getKey("/N"), first = objects.getDict().getKey("/First");
  if (!count.isInteger() || !first.isInteger() || count.getIntValue() < 0 || first.getIntValue() < 0) return std::nullopt;
  const std::shared_ptr<Buffer> data = objects.getStreamData(qpdf_dl_generalized);
  // The lexer sees the header alone, so a number cannot run on into the first object. With /N 2,
  // /First 10 and the header "11 0 12 25" the result is 11, 12.
  const std::size_t head = std::min<std::size_t>(static_cast<std::size_t>(first.getIntValue()), data->getSize());
  const Span bytes(data->getBuffer(), head);
  if (static_cast<unsigned long long>(count.getIntValue()) > head) return std::nullopt;
  Lexer lex(bytes);
  std::vector<long long> out;
  for (long long i = 0; i < count.getIntValue(); ++i) {
    const std::optional<long long> number = lex.number(), offset = lex.number();
    if (!number || !offset) return std::nullopt;
    out.push_back(*number);
  }
  return out;
}

// Sorts a copy: the caller's order must stay, because an entry's index is looked up in the header
// by position.
bool has_duplicate(std::vector<long long> numbers) {
  std::sort(numbers.begin(), numbers.end());
  return std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end();
}

bool object_stream(QPDF& pdf, long long number, long long generation) {
  // These bounds keep the casts to int exact; a number outside them is reported as no object
  // stream.
  if (number <= 0 || number > INT32_MAX || generation < 0 || generation > 65535) return false;
  Handle o = pdf.getObjectByID(static_cast<int>(number), static_cast<int>(generation));
  return o.isStream() && o.getDict().getKey("/Type").isName() && o.getDict().getKey("/Type").getName() == "/ObjStm";
}

bool read_one_way(Span file, std::size_t revision_end, QPDF& before, QPDF& after) {
  Reader reader(file, after);
  std::vector<Section> sections;
  std::set<std::size_t> seen;
  std::vector<std::size_t> pending;
  if (const std::optional<std::size_t> start = last_startxref(file, revision_end)) pending.push_back(*start);
  while (!pending.empty()) {
    const std::size_t at = pending.back();
    pending.pop_back();
    // The revision's own sections are what was signed.
    if (at < revision_end) continue;
    // A place met twice means a loop or two links to one section, and is refused; this also makes
    // the walk end.
    if (at >= file.size() || !seen.insert(at).second || seen.size() > static_cast<std::size_t>(kMaxSections)) return false;
    std::optional<Section> section = reader.section(at);
    if (!section) return false;
    // The order in which sections are taken does not matter, since the checks below gather their
    // entries into sets and maps.
    if (section->prev) pending.push_back(static_cast<std::size_t>(*section->prev));
    if (section->xref_stream) pending.push_back(static_cast<std::size_t>(*section->xref_stream));
    sections.push_back(std::move(*section));
  }

  // Generations in use by number: the revision's, then the updates'.
  std::map<long long, std::set<long long>> generations;
  for (const auto& [og, entry] : before.getXRefTable()) {
    // Free entries are left out: a number the revision does not use puts no limit on the
    // generation an update gives it.
    if (entry.getType() == 1 || entry.getType() == 2) generations[og.getObj()].insert(og.getGen());
  }
  std::map<long long, std::set<long long>> in_updates;
  std::map<long long, std::vector<std::pair<long long, long long>>> placed;  // by stream: (number, index)
  std::set<long long> streams;
  for (const Section& s : sections) {
    std::vector<long long> numbers;
    for (const Entry& e : s.entries) {
      numbers.push_back(e.number);
      if (e.type == 1) {
        in_updates[e.number].insert(e.third);
        // An entry for object 12, generation 0, at offset 900 needs "12 0 obj" there. Otherwise a
        // reader that trusts the table and one that scans for headers would find different
        // objects.
        if (!reader.header_names(e.second, e.number, e.third)) return false;
        if (object_stream(after, e.number, e.third)) streams.insert(e.number);
      } else if (e.type == 2) {
        // Objects inside an object stream have generation 0 by definition; the third field is
        // their index.
        in_updates[e.number].insert(0);
        placed[e.second].emplace_back(e.number, e.third);
        streams.insert(e.second);
      }
    }
    // Within one section a repeated number leaves open which entry counts. The same number in
    // different sections is an ordinary replacement and passes here.
    if (has_duplicate(std::move(numbers))) return false;
  }
  for (const auto& [number, gens] : in_updates) {
    std::set<long long> all = gens;
    if (const auto old = generations.find(number); old != generations.end()) all.insert(old->second.begin(), old->second.end());
    // If the revision uses 7 with generation 0 and an update brings 7 with generation 1, the set
    // is {0, 1} and the file is refused. Replacing 7 0 by another 7 0 leaves one generation.
    if (all.size() > 1) return false;
  }
  for (const long long number : streams) {
    if (number <= 0 || number > INT32_MAX) return false;
    Handle objects = after.getObjectByID(static_cast<int>(number), 0);
    if (!objects.isStream()) continue;  // no reader finds an object in it
    const std::optional<std::vector<long long>> header = stream_header(objects);
    if (!header || has_duplicate(*header)) return false;
    // A stream known just from its own type 1 entry has nothing placed in it, so for it the header
    // check above is all. An entry that puts object 12 at index 1 needs 12 as the header's second
    // number.
    for (const auto& [object, index] : placed[number]) {
      if (index < 0 || static_cast<std::size_t>(index) >= header->size() || (*header)[static_cast<std::size_t>(index)] != object) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool updates_read_one_way(Span file, std::size_t revision_end, QPDF& before, QPDF& after) {
  // Nothing follows the revision, so there is no update to read.
  if (revision_end >= file.size()) return true;
  try {
    return read_one_way(file, revision_end, before, after);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace folvane::lock
