/*
 * Delivers events inside a catch-all: an exception from a handler goes to tellUncaughtFailure, and
 * the event is returned as unhandled.
 */
#include "ui/widgets/Application.h"

#include "app/CommandFaults.h"
#include "app/Prompter.h"

namespace velmora {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    tellUncaughtFailure(Prompter::current(), std::current_exception());
    return false;
  }
}

}  // namespace velmora
