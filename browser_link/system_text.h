#pragma once
// The Dutch words for a system error that a reply carries: the browser
// shows them to the user as they are.
#include <string>

namespace folvane::browser_link {

// The cause of `error` (an errno value), in lower case for use within a
// sentence: "geen toestemming", "het bestand bestaat niet", …; an uncommon
// one as "systeemfout N".
std::string systemTextInDutch(int error);

}  // namespace folvane::browser_link
