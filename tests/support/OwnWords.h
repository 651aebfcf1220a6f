#pragma once
#include <QString>
#include <initializer_list>

namespace velmora::test {

// Whether `message` speaks only the program's own words: no Latin letter outside the `names` it
// quotes (paths, file and command names), where the system's English would show.
inline bool inOwnWords(const QString& message, std::initializer_list<QString> names = {}) {
  QString words = message;
  for (const QString& name : names) words.remove(name);
  for (const QChar ch : words)
    if (ch.isLetter() && ch.unicode() < 0x80) return false;
  return true;
}

}  // namespace velmora::test
