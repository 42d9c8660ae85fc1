#pragma once
// How the envelopes dialog words an envelope: day texts, status lines,
// recipient lines and the file name proposed for the signed version.
#include <QString>

#include "core/signing/envelope.h"

namespace folvane::app::envelope_texts {

// Day of the month, month and year without leading zeros, then the time:
// "3-7-2025 09:05", in local time.
QString day(MicroTime time);
// "Verstuurd · 1 van 2 getekend" (without the creation day).
QString progress(const Envelope& envelope);
// The overview row's second line: progress and the creation day.
QString overviewLine(const Envelope& envelope);
// The detail's line under the status: sent, order, completion or expiry.
QString detailLine(const Envelope& envelope);
// The recipient's line: e-mail, role or status, decline reason.
QString recipientLine(const EnvelopeSigner& signer);
// Whether a bell reminds this recipient of this envelope.
bool canRemind(const Envelope& envelope, const EnvelopeSigner& signer);
// Whether the envelope still runs (cancel and remind everyone are offered).
bool isOpen(const Envelope& envelope);
// The title with \ / : * ? " < > | replaced by "_" and " (getekend).pdf".
QString signedFileName(const QString& title);
// The icons: "done", "blocked" or "clock" for an envelope; "copy",
// "signed", "error", "waiting" or "open" for a recipient.
QString statusIcon(EnvelopeStatus status);
QString recipientIcon(const EnvelopeSigner& signer);

}  // namespace folvane::app::envelope_texts
