#pragma once
#include <QString>

#include "app/Prompter.h"

namespace velmora {

class StoreWorker;

// The one way the window's thread waits for the store worker: until job `job` of `worker` has run
// and its outcome was handed over. Meanwhile the windows paint and other events run, but no input
// is taken, so no command can start and no close can run twice; from about 300 ms on the prompter
// shows that `text` is under way. Only this job's outcome (and its poster's before it) is handed
// over inside the wait: every other poster's stays queued until the wait has returned, so no
// unrelated handler asks anything in the middle of it. The wait ends when the outcome's handler
// ends, whether or not it threw, and only then: an event loop ended from outside
// (QCoreApplication::exit ends them all) does not end it. Timers keep running inside it: whatever
// a timer would ask or start (the drawing simulation's tick) waits while storeWaitUnderWay().
// Never from a destructor.
void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text, const QString& title);
// The same for counted work that can stop early (`count`): for the first 300 ms the windows paint
// but take no input; then the prompter's counted progress shows, named `objectName`, and is the one
// window that takes input (its Cancel sets the count's flag) until the job's outcome is handed over.
void waitForCountedStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text,
                            const QString& title, const QString& objectName, const Prompter::WorkCount& count);
// Whether a wait of this thread for the store worker is under way (waits nest).
bool storeWaitUnderWay();
// The same where no prompter was handed in (nothing shows the progress then): `prompter` may be null.
void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter* prompter, const QString& text, const QString& title);
// The same until every job posted so far has run, without handing over any outcome but a marker's
// of its own (a profile's close, before its files close); the others are handed over afterwards.
void waitForStoreJobs(StoreWorker& worker, Prompter* prompter, const QString& text, const QString& title);

}  // namespace velmora
