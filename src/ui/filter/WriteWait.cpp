/*
 * Starts the document's background write and holds the caller in a local event loop, checked every
 * 20 ms, until nothing is pending, a new failure appears, the document is gone or the player
 * cancels.
 */
#include "ui/filter/WriteWait.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include "app/filter/FilterDocument.h"

namespace velmora::filter {

bool letWriteFinish(FilterDocument* document, QWidget* parent) {
  QPointer<FilterDocument> doc(document);
  if (!doc || !doc->pending()) return true;
  // A failure here is not told on its own: the close asks what to do with it right after.
  const std::exception_ptr before = doc->lastFailure();
  const bool wasBlocked = doc->blockSignals(true);
  doc->writeInBackground();
  QProgressDialog progress(QStringLiteral("正在把过滤结果写入数据库，请稍候……"), QStringLiteral("留在窗口(&C)"), 0, 0,
                           parent);
  progress.setObjectName(QStringLiteral("writeProgress"));
  progress.setWindowTitle(QStringLiteral("组合过滤"));
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(500);
  progress.setValue(0);
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // Exception pointers compare by identity, so a failure left from an earlier write does not end
    // the wait.
    const bool failed = doc && doc->lastFailure() && doc->lastFailure() != before;
    if (!doc || !doc->pending() || failed || progress.wasCanceled()) loop.quit();
  });
  poll.start();
  loop.exec();
  if (doc) doc->blockSignals(wasBlocked);
  // False means only that the player chose to stay; a failed write also returns true.
  return !progress.wasCanceled();
}

}  // namespace velmora::filter
