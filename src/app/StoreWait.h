#pragma once
#include <QString>

namespace velmora {

class Prompter;
class StoreWorker;

// Waits until job `job` of `worker` has run and its outcome was handed over. Meanwhile the windows
// paint and the worker's outcomes arrive, but no input is taken, so no command can start and no
// close can run twice; from about 300 ms on the prompter shows that `text` is under way.
void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text, const QString& title);
// The same where no prompter was handed in (nothing shows the progress then): `prompter` may be null.
void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter* prompter, const QString& text, const QString& title);

}  // namespace velmora
