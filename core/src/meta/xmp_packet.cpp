#include "meta/xmp_packet.h"

#include <cctype>

namespace folvane::meta {
namespace {

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters other than tab and line breaks are not XML.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

bool digits(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return false;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> xmp_date(std::string_view d) {
  if (d.substr(0, 2) == "D:") d.remove_prefix(2);
  if (!digits(d, 0, 4)) return std::nullopt;
  std::string out(d.substr(0, 4));
  const char* separators[] = {"-", "-", "T", ":", ":"};
  std::size_t at = 4;
  for (int part = 0; part < 5 && digits(d, at, 2); ++part, at += 2) {
    out += separators[part];
    out += d.substr(at, 2);
  }
  // A time needs its minutes, and an offset only follows a time.
  if (out.size() == 13) out += ":00";
  if (out.size() < 16) return out.substr(0, std::min<std::size_t>(out.size(), 10));
  if (at < d.size() && d[at] == 'Z') {
    out += 'Z';
  } else if (at < d.size() && (d[at] == '+' || d[at] == '-') && digits(d, at + 1, 2)) {
    out += d[at];
    out += d.substr(at + 1, 2);
    out += ':';
    out += digits(d, at + 4, 2) ? std::string(d.substr(at + 4, 2)) : std::string("00");
  }
  return out;
}

std::string xmp_packet(const InfoRecord& info) {
  std::string body;
  const auto element = [&](const char* name, const std::optional<std::string>& value, const char* wrap) {
    if (!value || value->empty()) return;
    body += "   <";
    body += name;
    body += '>';
    if (wrap) {
      body += "<rdf:";
      body += wrap;
      body += std::string(wrap) == "Alt" ? "><rdf:li xml:lang=\"x-default\">" : "><rdf:li>";
      body += escaped(*value);
      body += "</rdf:li></rdf:";
      body += wrap;
      body += '>';
    } else {
      body += escaped(*value);
    }
    body += "</";
    body += name;
    body += ">\n";
  };
  element("dc:title", info[InfoField::Title], "Alt");
  element("dc:creator", info[InfoField::Author], "Seq");
  element("dc:description", info[InfoField::Subject], "Alt");
  element("pdf:Keywords", info[InfoField::Keywords], nullptr);
  element("xmp:CreatorTool", info[InfoField::Creator], nullptr);
  element("pdf:Producer", info[InfoField::Producer], nullptr);
  if (const auto& d = info[InfoField::CreationDate]) element("xmp:CreateDate", xmp_date(*d), nullptr);
  if (const auto& d = info[InfoField::ModDate]) element("xmp:ModifyDate", xmp_date(*d), nullptr);
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
         " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n" +
         body +
         "  </rdf:Description>\n"
         " </rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";
}

}  // namespace folvane::meta
