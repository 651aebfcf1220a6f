#include "app/CommandFaults.h"

#include <QtGlobal>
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

void tellUncaughtFailure(Prompter& prompter, std::exception_ptr failure) {
  const QString text = uncaughtFailureMessage(failure);
  say(prompter, text, appTitle(), MsgIcon::Critical);
}

}  // namespace velmora
