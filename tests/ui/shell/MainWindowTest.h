#pragma once
#include <QLineEdit>
#include <QObject>
#include <QtTest>
#include <memory>

#include "app/AppContext.h"
#include "support/ScriptedPrompter.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "ui/shell/Form1.h"
#include "ui/widgets/OpenUrl.h"
#include "app/shell/ProfileStore.h"
#include "ui/shell/StartUp.h"
#include "support/TestEnv.h"

namespace velmora::test {

// Base of the tests that drive the real main window with every module installed: a fresh data
// folder, a new profile entered as the start window enters it, and the window shown.
class MainWindowTest : public QObject {
 protected:
  std::unique_ptr<TestEnv> env_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<Form1> form_;

  // The session of the window the test opened.
  Session& session() { return *session_; }

  // Opens the main window on a new profile, in a fresh data folder and session; use with
  // QVERIFY(openMainWindow(...)).
  bool openMainWindow(const QString& profile = QStringLiteral("楚天风采22选5"), int poolSize = 28) {
    env_ = std::make_unique<TestEnv>();
    templates::ensureTemplates();
    session_ = std::make_unique<Session>();
    context_ = std::make_unique<AppContext>(*session_, test::scriptedSeam(), openLocalFile);
    session().setUser(profile);
    session().setPoolSize(poolSize);
    if (!prepareProfileFolder(profile)) return false;
    form_.reset(enterMainWindow(*context_));
    if (!form_) return false;
    form_->show();
    return QTest::qWaitForWindowExposed(form_.get());
  }

  void closeMainWindow() {
    form_.reset();
    context_.reset();
    session_.reset();
    env_.reset();
  }

  template <typename T>
  T* get(const QString& name) {
    T* w = form_->findChild<T*>(name);
    if (!w) qFatal("control %s not found", qPrintable(name));
    return w;
  }

  // Types the numbers of a draw into the entry boxes, one box each.
  void typeDraw(const QStringList& numbers) {
    for (int i = 0; i < numbers.size(); ++i) {
      auto* box = get<QLineEdit>(QStringLiteral("MaskEdBox1_%1").arg(i + 1));
      box->setFocus();
      QTest::keyClicks(box, numbers[i]);
    }
  }
};

}  // namespace velmora::test
