#pragma once
#include <QString>

#include "app/Prompter.h"

namespace velmora {

class StoreWorker;

// Waits until job `job` of `worker` has run and its outcome was handed over. Meanwhile the windows
// paint and the worker's outcomes arrive, but no input is taken, so no command can start and no
// close can run twice; from about 300 ms on the prompter shows that `text` is under way.
void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text, const QString& title);
// The same for counted work that can stop early (`count`): for the first 300 ms the windows paint
// but take no input; then the prompter's counted progress shows, named `objectName`, and is the one
// window that takes input (its Cancel sets the count's flag) until the job's outcome is handed over.
void waitForCountedStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text,
                            const QString& title, const QString& objectName, const Prompter::WorkCount& count);
// The same where no prompter was handed in (nothing shows the progress then): `prompter` may be null.
void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter* prompter, const QString& text, const QString& title);

}  // namespace velmora
