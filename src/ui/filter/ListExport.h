#pragma once
#include <QString>
#include <functional>
#include <vector>

#include "app/filter/Export.h"

class QWidget;

namespace velmora {
class Prompter;
class StoreWorker;

// The export command as the filter window runs it: the busy cursor, a progress dialog from the
// first 300 ms on that can stop a long export (the old workbook then stays), the workbook handed
// to the desktop's handler (`open` replaces it, for tests). With the profile's store `worker` the
// workbook is written there, beside the window. True when the workbook was written.
bool exportListedCombinations(Prompter& prompter, QWidget* parent, const QString& path, const TicketList& rows,
                              const std::vector<ExportColumn>& columns,
                              const std::function<bool(const QString&)>& open = {}, StoreWorker* worker = nullptr);
}  // namespace velmora
