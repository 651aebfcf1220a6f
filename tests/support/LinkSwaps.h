#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace velmora::test::swapped {

// What another program racing a writer does, for the writers' test hooks (plain functions): put a
// link to `linkTo` at a name, or swap the folder a name is in for a link to the folder `outside`.
inline QString outside, linkTo;

inline void putLink(const QString& path) {
  QFile::remove(path);
  QFile::link(linkTo, path);
}

inline void swapFolder(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  QDir(folder).removeRecursively();
  QFile::link(outside, folder);
}

// The same swap with the folder kept under "<folder>.moved": a writer holding the folder open
// still finds its files there, while its name now leads to `outside`.
inline void moveFolderAside(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  QFile::rename(folder, folder + ".moved");
  QFile::link(outside, folder);
}

}  // namespace velmora::test::swapped
