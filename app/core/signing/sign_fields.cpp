/*
 * Does the geometry of signing fields and writes a signing request as a JSON manifest. Placed
 * fields hold page fractions and a pointer to their recipient; toFieldInputs turns that pointer
 * into an index and rounds the numbers for the wire. toManifest then writes the request, document,
 * signers and fields in a fixed order. That order matters, because the upload looks up its
 * idempotency key by the manifest's compact text.
 */
#include "core/signing/sign_fields.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace folvane::app {

QString wireName(FieldKind kind) {
  switch (kind) {
    case FieldKind::signature: return QStringLiteral("signature");
    case FieldKind::initials: return QStringLiteral("initials");
    case FieldKind::date: return QStringLiteral("date");
    case FieldKind::name: return QStringLiteral("name");
  }
  // Reached only by a value outside the enum. The switch has no default label, so a compiler can
  // warn when a new kind is not handled.
  return {};
}

QString wireName(SignerRole role) {
  return role == SignerRole::copy ? QStringLiteral("copy") : QStringLiteral("signer");
}

QString wireName(SigningOrder order) {
  return order == SigningOrder::sequential ? QStringLiteral("sequential") : QStringLiteral("parallel");
}

QString FieldKindLabel::label(FieldKind kind) {
  switch (kind) {
    case FieldKind::signature: return QStringLiteral("Handtekening");
    case FieldKind::initials: return QStringLiteral("Paraaf");
    case FieldKind::date: return QStringLiteral("Datum");
    case FieldKind::name: return QStringLiteral("Naam");
  }
  return {};
}

QSizeF FieldKindLabel::defaultPoints(FieldKind kind) {
  switch (kind) {
    case FieldKind::signature: return {180, 54};
    case FieldKind::initials: return {64, 40};
    case FieldKind::date: return {110, 26};
    case FieldKind::name: return {170, 26};
  }
  return {};
}

SignerRole SignerRoles::parse(const std::optional<QString>& text) {
  if (text && *text == wireName(SignerRole::copy)) return SignerRole::copy;
  return SignerRole::signer;
}

OrderedJson SignFieldInput::toJson() const {
  OrderedJson object = OrderedJson::object();
  object.add(QStringLiteral("signerIndex"), signerIndex)
      .add(QStringLiteral("page"), page)
      .add(QStringLiteral("x"), x)
      .add(QStringLiteral("y"), y)
      .add(QStringLiteral("width"), width)
      .add(QStringLiteral("height"), height)
      .add(QStringLiteral("kind"), wireName(kind));
  return object;
}

QString isoUtcText(MicroTime time) {
  using namespace std::chrono;
  const auto micros = time.time_since_epoch().count();
  // Rounds down, also before 1970, so that `extra` stays within 0 to 999. For -1 microsecond plain
  // division would give 0 ms and an extra of -1; this gives -1 ms and 999.
  const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
  const qint64 extra = micros - millis * 1000;
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
  QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // Padded to three digits because it directly follows the milliseconds: 5 microseconds after .123
  // must read .123005, not .1235.
  if (extra != 0) text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
  return text + u'Z';
}

OrderedJson SigningRequest::toManifest(const QString& documentName, int pageCount, const QString& digest) const {
  OrderedJson manifest = OrderedJson::object();
  manifest.add(QStringLiteral("title"), title);
  const QString trimmedMessage = message.trimmed();
  // A blank message leaves the key out instead of sending an empty text; an unset reminder
  // interval is left out in the same way.
  if (!trimmedMessage.isEmpty()) manifest.add(QStringLiteral("message"), trimmedMessage);
  manifest.add(QStringLiteral("signingOrder"), wireName(signingOrder));
  manifest.add(QStringLiteral("locale"), QStringLiteral("nl"));
  manifest.add(QStringLiteral("expiresAt"), isoUtcText(expiresAt));
  if (reminderIntervalDays) manifest.add(QStringLiteral("reminderIntervalDays"), *reminderIntervalDays);
  OrderedJson document = OrderedJson::object();
  document.add(QStringLiteral("name"), documentName)
      .add(QStringLiteral("sha256"), digest)
      .add(QStringLiteral("pageCount"), pageCount);
  manifest.add(QStringLiteral("document"), std::move(document));
  OrderedJson signerList = OrderedJson::array();
  for (int i = 0; i < signers.size(); ++i) {
    OrderedJson signer = OrderedJson::object();
    // Counts from 1 in list order and is written for parallel requests too, while the pages in the
    // fields count from 0.
    signer.add(QStringLiteral("order"), i + 1)
        .add(QStringLiteral("name"), signers[i].name.trimmed())
        .add(QStringLiteral("email"), signers[i].email.trimmed())
        .add(QStringLiteral("role"), wireName(signers[i].role));
    signerList.append(std::move(signer));
  }
  manifest.add(QStringLiteral("signers"), std::move(signerList));
  OrderedJson fieldList = OrderedJson::array();
  for (const SignFieldInput& field : fields) fieldList.append(field.toJson());
  manifest.add(QStringLiteral("fields"), std::move(fieldList));
  return manifest;
}

namespace sign_fields {

FieldRect clampToPage(const FieldRect& rect) {
  // The size is settled before the position: with w at most 1, the upper bound 1 - w cannot fall
  // below 0, which std::clamp requires. A field from 0.9 to 1.1 keeps its width of 0.2 and moves
  // to 0.8 to 1.0; an inverted one gets size 0.
  const double w = std::clamp(rect.right - rect.left, 0.0, 1.0);
  const double h = std::clamp(rect.bottom - rect.top, 0.0, 1.0);
  const double left = std::clamp(rect.left, 0.0, 1.0 - w);
  const double top = std::clamp(rect.top, 0.0, 1.0 - h);
  return {left, top, left + w, top + h};
}

FieldRect fieldRectAt(FieldKind kind, QPointF centre, QSizeF pagePoints) {
  const QSizeF size = FieldKindLabel::defaultPoints(kind);
  // Points become fractions here: a 180-point signature on a page 600 points wide gets 0.3, and on
  // a page narrower than 180 points it gets the full width.
  const double w = std::min(1.0, size.width() / pagePoints.width());
  const double h = std::min(1.0, size.height() / pagePoints.height());
  const double left = centre.x() - w / 2;
  const double top = centre.y() - h / 2;
  // Near an edge `centre` is no longer the middle: x 0.05 with width 0.3 gives left -0.1, which is
  // moved to 0.
  return clampToPage({left, top, left + w, top + h});
}

int addInitialsOnEveryPage(QList<PlacedField>& fields, const QList<QSizeF>& pageSizes,
                           const QList<const void*>& signers, const IndexOf& indexOf) {
  const QSizeF box = FieldKindLabel::defaultPoints(FieldKind::initials);
  int count = 0;
  for (const void* signer : signers) {
    const int k = indexOf(signer);
    for (int page = 0; page < pageSizes.size(); ++page) {
      // Looks at the fields appended in this loop as well, so neither a second call nor a signer
      // listed twice adds initials again.
      const bool present = std::any_of(fields.cbegin(), fields.cend(), [&](const PlacedField& f) {
        return f.page == page && f.signer == signer && f.kind == FieldKind::initials;
      });
      if (present) continue;
      const double pw = pageSizes[page].width();
      const double ph = pageSizes[page].height();
      // Counts from the right edge, one column per signer index, 8 points apart. On a page 600
      // points wide index 0 starts at 600 - 28 - 64 = 508 points and index 1 at 508 - 72 = 436.
      // From index 8 on the value is negative and clampToPage puts the box at the left edge.
      const double left = (pw - 28 - k * (box.width() + 8) - box.width()) / pw;
      const double top = (ph - 28 - box.height()) / ph;
      const FieldRect rect = clampToPage({left, top, left + box.width() / pw, top + box.height() / ph});
      fields.append(PlacedField{signer, page, rect, FieldKind::initials});
      ++count;
    }
  }
  return count;
}

QList<const void*> signersWithoutSignature(const QList<PlacedField>& fields, const QList<const void*>& signers) {
  QList<const void*> missing;
  if (fields.isEmpty()) return missing;
  for (const void* signer : signers) {
    const bool has = std::any_of(fields.cbegin(), fields.cend(), [&](const PlacedField& f) {
      return f.signer == signer && f.kind == FieldKind::signature;
    });
    if (!has) missing.append(signer);
  }
  return missing;
}

double roundFraction(double value) {
  // For example 508 / 600 = 0.84666... becomes 8466.67, then 8467, then 0.8467.
  return std::round(value * 10000) / 10000;
}

QList<SignFieldInput> toFieldInputs(const QList<PlacedField>& fields, const IndexOf& indexOf) {
  QList<SignFieldInput> inputs;
  for (const PlacedField& field : fields) {
    const int index = indexOf(field.signer);
    if (index < 0) continue;
    // Width and height are rounded from the exact difference, not from the rounded edges, so x +
    // width can differ from the rounded right edge in the last decimal.
    inputs.append(SignFieldInput{index, field.page, roundFraction(field.rect.left), roundFraction(field.rect.top),
                                 roundFraction(field.rect.right - field.rect.left),
                                 roundFraction(field.rect.bottom - field.rect.top), field.kind});
  }
  return inputs;
}

}  // namespace sign_fields
}  // namespace folvane::app
