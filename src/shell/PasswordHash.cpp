/*
 * Turns a typed password into one text holding marker, iteration count, salt and digest, and
 * checks later entries against it. Because count and salt travel with the digest, matches() can
 * repeat the derivation even after kIterations changes.
 */
#include "shell/PasswordHash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace velmora::passwords {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
  QByteArray out;
  // Blocks count from 1 and enter the HMAC as four big-endian bytes; a length of 40 takes two
  // 32-byte blocks, cut to size at the end.
  for (quint32 block = 1; out.size() < length; ++block) {
    const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
    mac.reset();
    mac.addData(salt);
    mac.addData(index, 4);
    QByteArray u = mac.result();
    QByteArray t = u;
    // The first HMAC above is round one, so this runs iterations - 1 times, XORing each result
    // into the block.
    for (int i = 1; i < iterations; ++i) {
      mac.reset();
      mac.addData(u);
      u = mac.result();
      for (qsizetype j = 0; j < t.size(); ++j) t[j] = char(t[j] ^ u[j]);
    }
    out += t;
  }
  return out.left(length);
}

QString makeStored(const QString& typed) {
  if (typed.isEmpty()) return QString();
  QByteArray salt(16, '\0');
  // The 16 bytes are filled as four 32-bit words, so the salt size must stay a multiple of four.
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
  // Base64 never contains '$', so a well-formed text splits into exactly three parts.
  if (parts.size() != 3) return false;
  bool ok = false;
  const int iterations = parts[0].toInt(&ok);
  if (!ok || iterations < 1 || iterations > 10'000'000) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
  const QByteArray digest = QByteArray::fromBase64(parts[2].toLatin1());
  // An empty digest would ask for zero bytes and then equal any password's result.
  if (salt.isEmpty() || digest.isEmpty()) return false;
  return sameBytes(pbkdf2Sha256(typed.toUtf8(), salt, iterations, int(digest.size())), digest);
}

}  // namespace velmora::passwords
