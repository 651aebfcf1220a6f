#include "ui/widgets/BusyCursor.h"

#include <QApplication>
#include <QCursor>

namespace velmora {

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace velmora
