#include "ui/widgets/WorkProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <limits>

#include "store/StoreWorker.h"

namespace velmora {

void waitWithProgress(StoreWorker& worker, quint64 job, QWidget* parent, const ProgressLook& look, qsizetype total,
                      const std::atomic<qsizetype>& done, std::atomic<bool>& cancel) {
  if (worker.delivered(job)) return;
  StoreWorker::Hold hold(worker, job);
  constexpr int kQuietMs = 300;
  QEventLoop loop;
  QObject::connect(&worker, &StoreWorker::jobDelivered, &loop, [&] {
    if (worker.delivered(job)) loop.quit();
  });
  // Short work ends before anything shows.
  QTimer quiet;
  quiet.setSingleShot(true);
  QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
  quiet.start(kQuietMs);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (worker.delivered(job)) return;

  // The dialog's scale is an int: a larger count is shown in proportion.
  const qsizetype scale = std::max<qsizetype>(1, total / std::numeric_limits<int>::max() + 1);
  QProgressDialog progress(look.text, look.cancelCaption, 0, int(total / scale), parent);
  progress.setObjectName(look.objectName);
  progress.setWindowTitle(look.title);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(0);
  progress.setValue(int(done.load() / scale));
  QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&cancel] { cancel = true; });
  // The count is shown as it goes; the end comes by the job's outcome.
  QTimer show;
  QObject::connect(&show, &QTimer::timeout, &progress, [&] {
    if (!progress.wasCanceled()) progress.setValue(int(std::min(done.load(), total) / scale));
  });
  show.start(100);
  if (!worker.delivered(job)) loop.exec();
}

}  // namespace velmora
