/*
 * Empties the session's fig arrays, marks them loaded and reports success.
 */
#include "history/FigLoader.h"

#include "common/Session.h"

namespace velmora {

bool LoadFigArrays(Session& session, QString* error) {
  (void)error;
  session.fig.clear();
  session.fig.blnFigLoaded = true;
  return true;
}

}  // namespace velmora
