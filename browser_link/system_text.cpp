/*
 * Maps an errno value to a short Dutch phrase through a single switch, without reading errno
 * itself, so the caller must take the value before another call changes it.
 */
#include "system_text.h"

#include <cerrno>

namespace folvane::browser_link {

std::string systemTextInDutch(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return "geen toestemming";
    case ENOENT: return "het bestand bestaat niet";
    case ENOTDIR: return "een map in het pad bestaat niet";
    case EISDIR: return "dit is een map";
    case ELOOP: return "te veel koppelingen in het pad";
    case ENAMETOOLONG: return "het pad is te lang";
    case ENOEXEC: return "geen uitvoerbaar programma";
    case ETXTBSY: return "het programma wordt net bijgewerkt";
    case EIO: return "leesfout op de schijf";
    case ENOMEM: return "te weinig geheugen";
    case EMFILE:
    case ENFILE: return "te veel geopende bestanden";
    case EAGAIN: return "het systeem is even te druk";
    // Keeps the number so that an unlisted cause can still be identified: 28 gives "systeemfout
    // 28".
    default: return "systeemfout " + std::to_string(error);
  }
}

}  // namespace folvane::browser_link
