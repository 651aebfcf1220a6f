/*
 * Moves a callable to a worker thread and its exception back, while a local event loop serves the
 * calling thread.
 */
#include "app/BackgroundWork.h"

#include <QEventLoop>
#include <QThread>
#include <exception>

namespace velmora {

void runBesideTheWindow(const std::function<void()>& work) {
  std::exception_ptr failure;
  QEventLoop loop;
  QThread* worker = QThread::create([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  // Queued, so a quit posted before exec() starts waits for the loop and isn't lost.
  QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  worker->start();
  if (!worker->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker->wait();
  delete worker;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velmora
