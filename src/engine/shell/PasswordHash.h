#pragma once
#include <QByteArray>
#include <QString>

namespace velmora {

// Profile passwords are kept as "pbkdf2-sha256$<iterations>$<salt>$<digest>" (salt and digest in
// base64). An empty stored value means the profile has no password; a non-empty value without the
// marker is a plain password written by an earlier installation.
namespace passwords {

inline const QString kMarker = QStringLiteral("pbkdf2-sha256$");
inline constexpr int kIterations = 60000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kDigestBytes = 32;
// A stored hash with more iterations than this is not one of this program's: it is refused
// without being worked out. The program's own takes a fraction of a second; a few times as many
// leaves room for a later, stronger count, while a million held the login for seconds.
inline constexpr int kMaxIterations = 4 * kIterations;

// PBKDF2 with HMAC-SHA256 (RFC 8018).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// For tests: `hook` runs as each password is stretched, before the work (null: none).
void setStretchHookForTests(void (*hook)());

// The stored form of a typed password: empty for no password, else a freshly salted hash.
QString makeStored(const QString& typed);

bool isHashed(const QString& stored);

// Whether the typed text opens a stored value (hashed or legacy plain, case counts).
bool matches(const QString& stored, const QString& typed);

}  // namespace passwords
}  // namespace velmora
