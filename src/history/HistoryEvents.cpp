/*
 * Creates the one shared event object on first use.
 */
#include "history/HistoryEvents.h"

namespace velmora {

HistoryEvents& HistoryEvents::instance() {
  static HistoryEvents events;
  return events;
}

}  // namespace velmora
