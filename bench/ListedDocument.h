#pragma once
#include <memory>

#include "app/ProfileTemplates.h"
#include "app/filter/CombinationListModel.h"
#include "app/workspace/FilterDocument.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/StoredTable.h"
#include "store/Database.h"
#include "support/TestEnv.h"

namespace velmora::bench {

// A combination table as a filter window holds it: written into a fresh "filnum.mdb", held by a
// document and listed by the window's model, which relists after every step the document applies.
// Steps go through the document as the window's commands send them, so a benchmark times what
// the program does after a click.
class ListedDocument {
 public:
  explicit ListedDocument(filter::CombinationTable table) : db_(Database::create(env_.root() + "/filnum.mdb")) {
    templates::createFilnumSchema(*db_);
    filter::writeNewTable(*db_, table);
    doc_ = std::make_unique<filter::FilterDocument>(*db_, std::move(table));
    model_ = std::make_unique<filter::CombinationListModel>(doc_.get());
  }

  Database& database() { return *db_; }
  filter::FilterDocument& document() { return *doc_; }
  filter::CombinationListModel& model() { return *model_; }
  const filter::CombinationTable& rows() const { return doc_->table(); }

  // Runs a step as a command does; a step that ran relists.
  template <typename Step>
  filter::StepResult step(Step step) {
    return doc_->apply(step);
  }
  // Every row back without a relist: the set-up of the next round, outside the timing.
  void resetAll() {
    doc_->edit([](filter::CombinationTable& t) { filter::resetAll(t); });
  }

 private:
  test::TestEnv env_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<filter::FilterDocument> doc_;
  std::unique_ptr<filter::CombinationListModel> model_;
};

}  // namespace velmora::bench
