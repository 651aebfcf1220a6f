#include "app/history/FigLoader.h"

#include "app/Session.h"
#include "engine/history/StoredHistory.h"

namespace velmora {

bool LoadFigArrays(Session& session, QString* error) {
  // Whatever happens, nothing of an earlier profile or history survives.
  if (!session.dbUser()) {
    if (error) *error = QStringLiteral("历史号码数据库没有打开");
    session.setFig(FigHistory{});
    return false;
  }
  std::optional<FigHistory> h = readStoredHistory(*session.dbUser(), error);
  session.setFig(h ? std::move(*h) : FigHistory{});
  return h.has_value();
}

}  // namespace velmora
