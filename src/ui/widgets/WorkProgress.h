#pragma once
#include <QString>
#include <atomic>

class QWidget;

namespace velmora {

class StoreWorker;

// How long work shows itself: the dialog's text, title and objectName, and its cancel caption.
struct ProgressLook {
  QString text;
  QString title;
  QString objectName;
  QString cancelCaption;
};

// Waits for job `job` of `worker`, which counts how far it got in `done` (of `total`) and stops
// early once `cancel` is set. For the first 300 ms the windows paint but take no input, so no
// command can start; then a progress dialog shows the count and is the one window that takes
// input until the job's outcome is handed over: its cancel button sets `cancel`.
void waitWithProgress(StoreWorker& worker, quint64 job, QWidget* parent, const ProgressLook& look, qsizetype total,
                      const std::atomic<qsizetype>& done, std::atomic<bool>& cancel);

}  // namespace velmora
