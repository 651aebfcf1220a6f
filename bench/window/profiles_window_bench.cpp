#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <algorithm>
#include <functional>

#include "app/AppContext.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/shell/ProfileStore.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "ui/shell/Frmpre.h"

// A change of the profile list at the start window among 1,000 profiles, each with its folder: a
// 新建用户 and a 删除用户 as the player clicks them, from the click to the window listing the
// change, all on the window's thread. The counter "target_ms" is the most either may take there
// without the busy pointer. Beside them, their floor: one value written to the list's settings
// file (read, written to a copy, read back, compared and put in place).

using namespace velmora;

namespace {

constexpr int kProfiles = 1000;
constexpr double kTargetMs = 20;
const QString kMade = QStringLiteral("新的用户");

// 1,000 profiles without passwords, listed and each with its folder.
void makeThousandProfiles() {
  templates::ensureTemplates();
  QList<SettingsStore::Entry> entries{{QStringLiteral("Option"), QStringLiteral("Usernum"), QString::number(kProfiles)}};
  for (int k = 1; k <= kProfiles; ++k) {
    const QString name = QStringLiteral("用户%1").arg(k, 4, 10, QChar('0'));
    const QString section = QStringLiteral("Username%1").arg(k);
    entries.append({section, QStringLiteral("Name"), name});
    entries.append({section, QStringLiteral("Password"), QString()});
    QDir().mkpath(profileDir(name));
  }
  SettingsStore::setMany(QStringLiteral("TRNZ"), entries);
}

// 新建用户 of kMade, without a password, as the player answers it.
void add(Frmpre& start) {
  test::ScriptedPrompter p;
  p.expectInput(QStringLiteral("请输入用户名"), kMade)
      .expectInput(QStringLiteral("请输入用户密码"), QString())
      .expectInput(QStringLiteral("请再次输入用户密码"), QString());
  start.Label2_Click();
}

// 删除用户 of kMade, chosen in the list, confirmed.
void remove(Frmpre& start) {
  auto* names = start.findChild<QListWidget*>(QStringLiteral("LstName"));
  names->setCurrentRow(names->count() - 1);
  test::ScriptedPrompter p;
  p.expectMessage(QStringLiteral("确实要删除"));
  start.Label4_Click();
}

double msOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

// Rounds of an add and a removal of one profile among 1,000; `timedAdd` says which is timed.
void aChangeAmongAThousand(benchmark::State& state, bool timedAdd) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  makeThousandProfiles();
  Frmpre start(ctx);
  start.setAttribute(Qt::WA_DeleteOnClose, false);
  start.show();
  QCoreApplication::processEvents();
  auto* names = start.findChild<QListWidget*>(QStringLiteral("LstName"));
  double longest = 0;
  for (auto _ : state) {
    double ms = 0;
    if (timedAdd) {
      ms = msOf([&] { add(start); });
      remove(start);
    } else {
      add(start);
      ms = msOf([&] { remove(start); });
    }
    longest = std::max(longest, ms);
    state.SetIterationTime(ms / 1e3);
    if (names->count() != kProfiles) state.SkipWithError("the list did not come back to 1,000 profiles");
  }
  state.counters["longest_ms"] = longest;
  state.counters["target_ms"] = kTargetMs;
}

}  // namespace

static void BM_AddingAProfileAmong1000(benchmark::State& state) { aChangeAmongAThousand(state, true); }
BENCHMARK(BM_AddingAProfileAmong1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

static void BM_RemovingAProfileAmong1000(benchmark::State& state) { aChangeAmongAThousand(state, false); }
BENCHMARK(BM_RemovingAProfileAmong1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);


static void BM_FloorOneSettingWrittenAmong1000Profiles(benchmark::State& state) {
  test::TestEnv env;
  makeThousandProfiles();
  int round = 0;
  for (auto _ : state) SettingsStore::set(QStringLiteral("TRNZ"), QStringLiteral("Option"), QStringLiteral("Round"), QString::number(++round));
}
BENCHMARK(BM_FloorOneSettingWrittenAmong1000Profiles)->Unit(benchmark::kMillisecond)->Iterations(20);
