#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace velmora {

struct AppContext;
class FrmPrize;
class FrmYk;

// The main window's prize commands: the prize-rule window of the game kind ("中奖规则(&P)", one at a
// time, beside the main window), the report viewer, and the prize check of a combination table.
class PrizeCommands : public QObject {
  Q_OBJECT
 public:
  PrizeCommands(AppContext& ctx, QWidget* parent);

  // "frmPrize1" for a game with a special number, "frmPrize" otherwise; a window of the other kind
  // (the rule changed meanwhile) gives way to one of the right kind.
  void showRules();
  // The report viewer: modal from the menu, beside the main window from the toolbar.
  void showReports(bool modal);
  // The prize check of a five-number table (the table of a mode's prize query) against the newest draw.
  void checkTable(const QString& table);
  // "复式中奖查询(&Q)": the hits of the six-number groups. It can run while the profile's filter
  // database holds a six-number table (or a window has it open).
  void checkSixNumberGroups();
  bool sixNumberTableThere() const;

 private:
  AppContext& ctx_;
  QWidget* parent_;
  QPointer<FrmPrize> rules_;
  QPointer<FrmYk> reports_;
};

}  // namespace velmora
