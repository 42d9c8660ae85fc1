// Delivery of replies to the application's ports.
#pragma once

#include <cstdint>
#include <string_view>

#include "bridge/reply_frame.h"
#include "folvane/bridge/abi.h"
#include "folvane/bridge/wire_writer.h"

namespace folvane::bridge {

// Hands one finished reply frame to the stored post function without
// copying. Returns false when no runtime took it (the bytes are then freed and
// a warning line is written). Never throws.
bool post_reply(std::int64_t port, WireWriter&& reply) noexcept;
// The same for a frame built in place.
bool post_reply(std::int64_t port, ReplyFrame&& reply) noexcept;

// The application's print dialog bound by core_init_post_api, or null.
FolvanePrintDialogFn runtime_print_dialog();
// The runtime's "print_progress" entry, or null when it has none.
FolvanePrintProgressFn runtime_print_progress();

// Reply frames.
void start_success(WireWriter& w);
void write_error_reply(WireWriter& w, std::string_view text);
void write_panic_reply(WireWriter& w, std::string_view text);

// Text used when a failure carries none.
inline constexpr std::string_view kNoFailureText = "onbekende interne fout";

}  // namespace folvane::bridge
