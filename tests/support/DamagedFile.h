#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include "store/Database.h"

namespace velmora::test {

// Overwrites the first page of a table or index of an SQLite file with bytes no page has, and
// counts the change in the file's header as another writer would, so that a connection open on
// the file reads the page anew. Returns false when the object or the file cannot be reached.
inline bool damagePageOf(const QString& path, const QString& object) {
  qint64 root = 0, pageSize = 0;
  {
    auto db = Database::open(path, Database::Mode::ReadOnly);
    if (!db) return false;
    auto q = db->prepare("SELECT rootpage FROM sqlite_master WHERE name = ?");
    q.bind(1, object.toStdString());
    if (!q.executeStep()) return false;
    root = q.getColumn(0).getInt64();
    auto p = db->prepare("PRAGMA page_size");
    if (!p.executeStep()) return false;
    pageSize = p.getColumn(0).getInt64();
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite) || !f.seek(24)) return false;
  QByteArray counter = f.read(4);
  if (counter.size() != 4) return false;
  qToBigEndian<quint32>(qFromBigEndian<quint32>(counter.constData()) + 1, counter.data());
  if (!f.seek(24) || f.write(counter) != 4) return false;
  return f.seek((root - 1) * pageSize) && f.write(QByteArray(pageSize, '\xA5')) == pageSize;
}

// Sets the schema format number of an SQLite file (1..4 are what SQLite reads).
inline bool setSchemaFormat(const QString& path, quint32 format) {
  QFile f(path);
  QByteArray bytes(4, '\0');
  qToBigEndian<quint32>(format, bytes.data());
  return f.open(QIODevice::ReadWrite) && f.seek(44) && f.write(bytes) == 4;
}

}  // namespace velmora::test
