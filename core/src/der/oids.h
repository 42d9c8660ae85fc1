// The object identifiers that signing writes and certificate reading tests.
#pragma once

namespace folvane::der::oid {

// Kept as dotted text and encoded by der_oid at each use. This one serves both as the encapsulated
// content type and as the value of the contentType attribute, and the two must agree.
inline constexpr const char* kData = "1.2.840.113549.1.7.1";
inline constexpr const char* kSignedData = "1.2.840.113549.1.7.2";
inline constexpr const char* kContentType = "1.2.840.113549.1.9.3";
inline constexpr const char* kMessageDigest = "1.2.840.113549.1.9.4";
inline constexpr const char* kSigningCertificateV2 = "1.2.840.113549.1.9.16.2.47";
// Names the digest alone; the next two name a signature scheme combined with it.
inline constexpr const char* kSha256 = "2.16.840.1.101.3.4.2.1";
inline constexpr const char* kSha256WithRsa = "1.2.840.113549.1.1.11";
inline constexpr const char* kEcdsaWithSha256 = "1.2.840.10045.4.3.2";
// This and the next identify kinds of public key, not signature algorithms.
inline constexpr const char* kRsaEncryption = "1.2.840.113549.1.1.1";
inline constexpr const char* kEcPublicKey = "1.2.840.10045.2.1";
inline constexpr const char* kKeyUsage = "2.5.29.15";
inline constexpr const char* kCommonName = "2.5.4.3";
inline constexpr const char* kOrganizationName = "2.5.4.10";

}  // namespace folvane::der::oid
