// Stand-in until the CMS reading lands: every signature gets an entry with
// its reason only.
#include "lock/signature_list.h"

namespace folvane::lock {

bridge::List<bridge::PdfSignatureInfo> signature_list(const std::vector<RawSignature>& signatures) {
  bridge::List<bridge::PdfSignatureInfo> out;
  for (const auto& s : signatures) {
    bridge::PdfSignatureInfo info;
    if (!s.reason.empty()) info.reason = s.reason;
    out.push_back(info);
  }
  return out;
}

}  // namespace folvane::lock
