#include "engine/shell/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <optional>

namespace velmora::passwords {

namespace {
void (*gStretchHook)() = nullptr;
}  // namespace

void setStretchHookForTests(void (*hook)()) { gStretchHook = hook; }

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  if (gStretchHook) gStretchHook();
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, quint64(length));
}

QString makeStored(const QString& typed) {
  if (typed.isEmpty()) return QString();
  QByteArray salt(kSaltBytes, '\0');
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                       reinterpret_cast<quint32*>(salt.data() + salt.size()));
  const QByteArray digest = pbkdf2Sha256(typed.toUtf8(), salt, kIterations, kDigestBytes);
  return kMarker + QString::number(kIterations) + "$" + QString::fromLatin1(salt.toBase64()) + "$" +
         QString::fromLatin1(digest.toBase64());
}

bool isHashed(const QString& stored) { return stored.startsWith(kMarker); }

namespace {
// Compares without stopping at the first difference, so the time taken says nothing about the digest.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The bytes of a base64 field, when it holds exactly `bytes` of them.
std::optional<QByteArray> decodedField(QStringView field, qsizetype bytes) {
  if (field.size() != (bytes + 2) / 3 * 4) return std::nullopt;
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != bytes) return std::nullopt;
  return decoded.decoded;
}
}  // namespace

bool matches(const QString& stored, const QString& typed) {
  if (!isHashed(stored)) return stored == typed;
  // Only the form this program writes is worked out: a hash of other sizes or far more iterations
  // (the settings file may have been edited) would hold the login for minutes, and opens nothing.
  const QStringView rest = QStringView(stored).mid(kMarker.size());
  const qsizetype firstSep = rest.indexOf(u'$');
  const qsizetype secondSep = firstSep < 0 ? -1 : rest.indexOf(u'$', firstSep + 1);
  if (firstSep < 1 || firstSep > 7 || secondSep < 0) return false;
  bool ok = false;
  const int iterations = rest.first(firstSep).toInt(&ok);
  if (!ok || iterations < 1 || iterations > kMaxIterations) return false;
  const auto salt = decodedField(rest.sliced(firstSep + 1, secondSep - firstSep - 1), kSaltBytes);
  const auto digest = decodedField(rest.sliced(secondSep + 1), kDigestBytes);
  if (!salt || !digest) return false;
  return sameBytes(pbkdf2Sha256(typed.toUtf8(), *salt, iterations, kDigestBytes), *digest);
}

}  // namespace velmora::passwords
