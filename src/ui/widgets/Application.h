#pragma once
#include <QApplication>

namespace velmora {

// The program's application object. Every command runs from an event it delivers, so this is the
// one place where a failure that left a command is caught: told to the player (a fault of the
// program logged and told as an internal error, a database failure in its own words) instead of
// ending the program. One that cannot be told is logged, and the program goes on all the same.
class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora
