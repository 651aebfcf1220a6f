/*
 * Loads tips and cycles through them by a 1-based position.
 */
#include "engine/shell/Tips.h"

#include <QFileInfo>

#include "store/GbkText.h"

namespace velmora {

bool TipsCollection::load(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  const auto lines = readGbkLines(path);
  if (!lines) return false;
  tips_ = *lines;
  // Steps on from the position set beforehand: setCurrent(3) shows tip 4, or tip 1 when there are
  // three.
  next();
  return true;
}

void TipsCollection::next() {
  ++current_;
  if (current_ > count()) current_ = 1;
}

void TipsCollection::previous() {
  --current_;
  if (current_ < 1) current_ = count();
}

}  // namespace velmora
