/*
 * Builds the Dutch lines, icon names and file name for an envelope and its recipients from the
 * values passed in, without keeping state. The longer lines are put together from the shorter
 * ones: overviewLine extends progress, and the dates go through day. isOpen decides both whether
 * an expiry is shown and whether a reminder is possible.
 */
#include "core/signing/envelope_texts.h"

#include <QDateTime>
#include <QStringList>

namespace folvane::app::envelope_texts {

QString day(MicroTime time) {
  const qint64 micros = time.time_since_epoch().count();
  // Rounds down for times before 1970 too, where plain division would round towards zero: -1500
  // microseconds gives -(2499 / 1000) = -2 ms, not -1.
  const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
  return QStringLiteral("%1-%2-%3 %4")
      .arg(local.date().day())
      .arg(local.date().month())
      .arg(local.date().year())
      .arg(local.time().toString(QStringLiteral("HH:mm")));
}

QString progress(const Envelope& envelope) {
  return EnvelopeStatuses::label(envelope.status) + QStringLiteral(" · ") + QString::number(envelope.signedCount()) +
         QStringLiteral(" van ") + QString::number(envelope.signerCount()) + QStringLiteral(" getekend");
}

QString overviewLine(const Envelope& envelope) {
  return progress(envelope) + QStringLiteral(" · ") + day(envelope.createdAt);
}

// An unknown status counts as not open, so nothing that needs a running envelope is offered for
// it.
bool isOpen(const Envelope& envelope) {
  return envelope.status == EnvelopeStatus::sent || envelope.status == EnvelopeStatus::inProgress;
}

QString detailLine(const Envelope& envelope) {
  QStringList parts{QStringLiteral("Verstuurd ") + day(envelope.createdAt)};
  if (envelope.signingOrder == SigningOrder::sequential) parts << QStringLiteral("in volgorde");
  // Completion takes precedence over expiry, and the expiry is left out once the envelope no
  // longer runs, so a cancelled one shows neither unless it has a completion time.
  if (envelope.completedAt) {
    parts << QStringLiteral("afgerond ") + day(*envelope.completedAt);
  } else if (envelope.expiresAt && isOpen(envelope)) {
    parts << QStringLiteral("verloopt ") + day(*envelope.expiresAt);
  }
  return parts.join(QStringLiteral(" · "));
}

QString recipientLine(const EnvelopeSigner& signer) {
  QStringList parts{signer.email};
  // The role comes first: a copy recipient's status is not shown. A signed recipient without a
  // time falls through to the plain label "Getekend".
  if (signer.role == SignerRole::copy) {
    parts << QStringLiteral("krijgt kopie");
  } else if (signer.status == SignerStatus::signed_ && signer.signedAt) {
    parts << QStringLiteral("getekend ") + day(*signer.signedAt);
  } else {
    parts << SignerStatuses::label(signer.status);
  }
  if (signer.declineReason) parts << u'"' + *signer.declineReason + u'"';
  return parts.join(QStringLiteral(" · "));
}

bool canRemind(const Envelope& envelope, const EnvelopeSigner& signer) {
  if (!isOpen(envelope) || signer.role != SignerRole::signer) return false;
  // A waiting recipient is left out because an earlier one has to sign first; signed, declined and
  // unknown ones get no bell either. A bounced mail can be sent again.
  switch (signer.status) {
    case SignerStatus::invited:
    case SignerStatus::opened:
    case SignerStatus::verified:
    case SignerStatus::bounced:
      return true;
    default:
      return false;
  }
}

QString signedFileName(const QString& title) {
  // Works on a copy, replacing character by character: "a/b: c" becomes "a_b_ c (getekend).pdf".
  QString name = title;
  for (QChar& c : name) {
    if (QStringView(u"\\/:*?\"<>|").contains(c)) c = u'_';
  }
  return name + QStringLiteral(" (getekend).pdf");
}

QString statusIcon(EnvelopeStatus status) {
  switch (status) {
    case EnvelopeStatus::completed: return QStringLiteral("done");
    case EnvelopeStatus::declined:
    case EnvelopeStatus::expired:
    case EnvelopeStatus::cancelled: return QStringLiteral("blocked");
    // Sent, in progress and unknown share the clock.
    default: return QStringLiteral("clock");
  }
}

QString recipientIcon(const EnvelopeSigner& signer) {
  if (signer.role == SignerRole::copy) return QStringLiteral("copy");
  switch (signer.status) {
    case SignerStatus::signed_: return QStringLiteral("signed");
    case SignerStatus::declined:
    case SignerStatus::bounced: return QStringLiteral("error");
    case SignerStatus::waiting: return QStringLiteral("waiting");
    // Covers invited, opened, verified and unknown.
    default: return QStringLiteral("open");
  }
}

}  // namespace folvane::app::envelope_texts
