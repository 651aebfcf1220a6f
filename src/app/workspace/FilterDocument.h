#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <map>

#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/StoredTable.h"
#include "engine/filter/SuperFilters.h"

namespace velmora {
class Database;
class Prompter;
}

namespace velmora::filter {

// One combination table of a profile as the filter windows work on it: its rows with their filter
// state in memory, the database table as their store of record, and the super filters' parameters
// of the modes that list it. The profile's workspace owns it; windows, panels and list models hold
// guarded pointers and follow its signals. Every change of the rows goes through it, so that each
// one is written and announced.
class FilterDocument : public QObject {
  Q_OBJECT
 public:
  // `table` must be what the database holds now (just loaded, or just written).
  FilterDocument(Database& db, CombinationTable table, QObject* parent = nullptr);

  // Where the document's waits for its writes show their progress (nullptr: nowhere). Every wait
  // of the document keeps the event loop running, taking no input (waitForStoreJob).
  void setPrompter(Prompter* prompter) { prompter_ = prompter; }

  const QString& name() const { return store_.table().name(); }
  const CombinationTable& table() const { return store_.table(); }
  Database& database() { return store_.database(); }

  // Runs a step on the rows. A step that ran is written soon and announced by stepApplied().
  StepResult apply(const std::function<StepResult(CombinationTable&)>& step);
  // The same for a step too long for the window's thread: it runs on a copy of the rows on the
  // store worker, the windows painting but taking no input (progress shows through `prompter`
  // from about 300 ms), and the state columns it changed are taken here afterwards. The step
  // changes nothing but the state columns and their texts, and touches no prompter or widget.
  // Without a worker (a database held in memory) it runs here.
  StepResult applyBeside(const std::function<StepResult(CombinationTable&)>& step, Prompter& prompter);
  // Takes a row out by hand or puts it back (toggleRow); true when it is out afterwards.
  bool toggle(int row);
  // Changes values in place that no list is rebuilt for (values left in `canshu`); written soon.
  void edit(const std::function<void(CombinationTable&)>& change);

  // Takes the rows afresh: just written as the table (a listing), or as the database holds them
  // now (reload() throws on a database failure and then keeps the rows). Unwritten changes go.
  void replaceRows(CombinationTable table);
  void reload();

  // Writes what is unwritten and waits for it, the windows painting but taking no input; false
  // (with lastError()) when the database refused.
  bool flush() { return store_.flush(); }
  bool pending() const { return store_.pending(); }
  // Whether the database table holds the rows as this document last read or wrote them (no
  // writer of this program or another changed them since). Throws on a database failure.
  bool storedUnchanged() { return store_.storedUnchanged(); }
  // Starts writing what changed now beside the window, without waiting (what the delay does).
  void writeInBackground() { store_.writeInBackground(); }
  // Before its window closes: hands what is unwritten to the store worker now and waits for the
  // write, the windows painting but taking no input (progress shows through `prompter`). A failure
  // is not announced here: the close asks what to do with it right after.
  void letWriteFinish(Prompter& prompter);
  const QString& lastError() const { return store_.lastError(); }
  // The failure of the last write (null after one that succeeded), to tell a damaged file apart.
  std::exception_ptr lastFailure() const { return store_.lastFailure(); }
  // Writes the whole table anew (after its file was rebuilt); afterwards nothing is unwritten.
  // Throws on a database failure.
  void rewrite() { store_.rewrite(); }

  // The super filters' parameters of a mode on this table, as its prompts last left them; they
  // stay while the profile is open.
  SuperFilterParams& superFilterParams(ModeId mode) { return params_[mode]; }

 Q_SIGNALS:
  // A step changed the rows; `result` names the value column the list shows.
  void stepApplied(const velmora::filter::StepResult& result);
  void rowToggled(int row, bool out);
  // The rows were taken afresh.
  void rowsReplaced();
  // A write started after a change failed; the changes stay unwritten.
  void writeFailed(const QString& message);
  // The workspace closes the document (its profile closes, or its changes were discarded);
  // whoever shows it lets go now.
  void closing();

 private:
  StoredTable store_;
  Prompter* prompter_ = nullptr;
  std::map<ModeId, SuperFilterParams> params_;
};

}  // namespace velmora::filter
