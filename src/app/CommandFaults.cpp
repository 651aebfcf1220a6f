#include "app/CommandFaults.h"

#include <QScopeGuard>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <typeinfo>

#include "app/AppTitle.h"
#include "app/Prompter.h"
#include "store/Database.h"

namespace velmora {

QString uncaughtFailureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const DbError& e) {
    if (e.cause == DbCause::Internal) qCritical("internal error: %s", e.what());
    return e.message();
  } catch (const std::exception& e) {
    if (isOutOfMemory(e)) {
      // No fault of the program: what it was asked to do did not fit in memory.
      qWarning("out of memory or resources: %s", e.what());
      return outOfMemoryMessage();
    }
    qCritical("internal error (%s): %s", typeid(e).name(), e.what());
    return internalErrorMessage(QString::fromUtf8(e.what()));
  } catch (...) {
    qCritical("internal error: an exception of an unknown type");
    return internalErrorMessage(QStringLiteral("未知类型的异常"));
  }
}

namespace {

// Set while a failure's box is open: a failure in its event loop is not stacked on top of it.
std::atomic<bool> gTelling{false};

// Writes to the log that `failure` was not told, and `why`. The log's own text may find no memory
// either: a fixed line then, which needs none.
void logUntold(const char* why, const QString& text) noexcept {
  try {
    qWarning("a failure was not told (%s): %s", why, qUtf8Printable(text));
  } catch (...) {
    std::fputs("a failure was not told (", stderr);
    std::fputs(why, stderr);
    std::fputs(")\n", stderr);
  }
}

}  // namespace

void tellUncaughtFailure(Prompter& prompter, std::exception_ptr failure) noexcept {
  QString text;
  try {
    text = uncaughtFailureMessage(failure);
    if (gTelling.exchange(true)) {
      logUntold("the message of another failure is open", text);
      return;
    }
    const auto told = qScopeGuard([] { gTelling = false; });
    say(prompter, text, appTitle(), MsgIcon::Critical);
  } catch (const std::exception& e) {
    logUntold(isOutOfMemory(e) ? "out of memory" : e.what(), text);
  } catch (...) {
    logUntold("an exception of an unknown type", text);
  }
}

}  // namespace velmora
