#include "engine/shell/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace velmora::passwords {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, quint64(length));
}

QString makeStored(const QString& typed) {
  if (typed.isEmpty()) return QString();
  QByteArray salt(16, '\0');
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                       reinterpret_cast<quint32*>(salt.data() + salt.size()));
  const QByteArray digest = pbkdf2Sha256(typed.toUtf8(), salt, kIterations, 32);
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
}  // namespace

bool matches(const QString& stored, const QString& typed) {
  if (!isHashed(stored)) return stored == typed;
  const QStringList parts = stored.mid(kMarker.size()).split('$');
  if (parts.size() != 3) return false;
  bool ok = false;
  const int iterations = parts[0].toInt(&ok);
  if (!ok || iterations < 1 || iterations > 10'000'000) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
  const QByteArray digest = QByteArray::fromBase64(parts[2].toLatin1());
  if (salt.isEmpty() || digest.isEmpty()) return false;
  return sameBytes(pbkdf2Sha256(typed.toUtf8(), salt, iterations, int(digest.size())), digest);
}

}  // namespace velmora::passwords
