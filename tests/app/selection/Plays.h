#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "support/ScriptedPrompter.h"
#include "app/AppSettings.h"
#include "app/Session.h"
#include "app/selection/SelectionController.h"

namespace velmora::test {

// The main windows one test opens, over one session of its own: each open() is the selection of
// a newly opened window, nothing carried over from the one before.
struct Plays {
  Session session;
  AppSettings settings;
  std::vector<std::unique_ptr<SelectionController>> opened;

  SelectionController& open(int poolSize, const QString& user) {
    session.setPoolSize(poolSize);
    session.setUser(user);
    opened.push_back(std::make_unique<SelectionController>(session, test::scriptedSeam(), settings));
    opened.back()->initForWindow();
    return *opened.back();
  }
};

}  // namespace velmora::test
