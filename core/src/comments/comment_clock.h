// The moment a comment edit takes: its date text and the time token that
// names what one reply writes. The clock is a parameter so that tests fix it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace folvane::comments {

using Moment = std::chrono::system_clock::time_point;
using CommentClock = std::function<Moment()>;

// The system clock.
CommentClock system_comment_clock();

// "D:" + YYYYMMDDHHmmSS in universal time + "Z00'00'", the form of /M and
// /CreationDate on comments.
std::string comment_date_text(Moment moment);

// Nanoseconds since 1970 in lower-case hexadecimal without leading zeros;
// "0" for a moment before 1970.
std::string time_token(Moment moment);

}  // namespace folvane::comments
