#include "history/HistoryModule.h"

#include <QMainWindow>

namespace velmora {

void installHistoryModule(QMainWindow& form1) { (void)form1; }

}  // namespace velmora
