#pragma once
#include <QObject>

namespace velmora {

// Announces that the stored history of the current profile changed (after the change was
// committed), so views over the in-memory history can refresh.
class HistoryEvents : public QObject {
  Q_OBJECT
 public:
  static HistoryEvents& instance();

 Q_SIGNALS:
  void changed();
};

}  // namespace velmora
