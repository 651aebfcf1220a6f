#include "selection/SelectionModule.h"

#include <QMainWindow>

namespace velmora {

void installSelectionModule(QMainWindow& form1) { (void)form1; }

}  // namespace velmora
