#pragma once
// A request to have a document signed by others: who signs or receives a
// copy, in which order, until when, and where on which page each person
// signs; the geometry of fields on pages and the manifest the request turns
// into. Positions and sizes are fractions of the displayed page, origin at
// its top-left corner; pages count from 0.
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "core/signing/ordered_json.h"

namespace folvane::app {

enum class FieldKind { signature, initials, date, name };
enum class SignerRole { signer, copy };
enum class SigningOrder { parallel, sequential };

QString wireName(FieldKind kind);
QString wireName(SignerRole role);
QString wireName(SigningOrder order);

// The Dutch word for a kind ("Handtekening", "Paraaf", "Datum", "Naam") and
// its default size in PDF points.
struct FieldKindLabel {
  static QString label(FieldKind kind);
  static QSizeF defaultPoints(FieldKind kind);
};

namespace SignerRoles {
// The first role whose wire text equals `text` exactly; `signer` otherwise.
SignerRole parse(const std::optional<QString>& text);
}  // namespace SignerRoles

// A rectangle in page fractions.
struct FieldRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool operator==(const FieldRect&) const = default;
};

// A field as the user placed it. `signer` is the recipient row it belongs
// to, compared by identity; the editor changes `signer` and `rect` in place.
struct PlacedField {
  const void* signer = nullptr;
  int page = 0;
  FieldRect rect;
  FieldKind kind = FieldKind::signature;
};

// One recipient who must sign, as the field editor shows it.
struct FieldSigner {
  const void* row = nullptr;
  QString name;
};

// One recipient on the wire.
struct SignerInput {
  QString name;
  QString email;
  SignerRole role = SignerRole::signer;
};

// One field on the wire: x and y its top-left corner, all four rounded to
// four decimals.
struct SignFieldInput {
  int signerIndex = 0;
  int page = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  FieldKind kind = FieldKind::signature;

  OrderedJson toJson() const;
  bool operator==(const SignFieldInput&) const = default;
};

// A point in time to the microsecond (shown in local time).
using MicroTime = std::chrono::sys_time<std::chrono::microseconds>;

struct SigningRequest {
  QString title;
  QString message;
  SigningOrder signingOrder = SigningOrder::parallel;
  QList<SignerInput> signers;
  MicroTime expiresAt{};
  std::optional<int> reminderIntervalDays;
  QList<SignFieldInput> fields;
  QString locale = QStringLiteral("nl");

  // The manifest for the upload of `documentName` with `pageCount` pages
  // whose bytes have the lower-case hexadecimal SHA-256 `digest`.
  OrderedJson toManifest(const QString& documentName, int pageCount, const QString& digest) const;
};

// The geometry and checks of fields on pages.
namespace sign_fields {

using IndexOf = std::function<int(const void* signer)>;

// The rectangle pushed inside the page; one larger than the page shrinks to it.
FieldRect clampToPage(const FieldRect& rect);
// A new field of the kind's default size centred on `centre` (page
// fractions) on a page of `pagePoints`.
FieldRect fieldRectAt(FieldKind kind, QPointF centre, QSizeF pagePoints);
// Appends the missing initials of each signer on every page; returns how
// many were appended.
int addInitialsOnEveryPage(QList<PlacedField>& fields, const QList<QSizeF>& pageSizes,
                           const QList<const void*>& signers, const IndexOf& indexOf);
// The signers without a signature field (none at all when there are no fields).
QList<const void*> signersWithoutSignature(const QList<PlacedField>& fields, const QList<const void*>& signers);
// The wire form of the placed fields; a field whose signer has no index is left out.
QList<SignFieldInput> toFieldInputs(const QList<PlacedField>& fields, const IndexOf& indexOf);

// A page fraction rounded to four decimals, halves away from zero.
double roundFraction(double value);

}  // namespace sign_fields

// ISO 8601 text in universal time with a trailing Z: milliseconds always,
// microseconds only when they are not zero.
QString isoUtcText(MicroTime time);

}  // namespace folvane::app
