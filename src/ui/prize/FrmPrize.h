#pragma once
#include <QDialog>
#include <vector>

#include "engine/prize/PrizeRules.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace velmora {

class AppSettings;

struct AppContext;
class Prompter;

// The prize-rule window: one tab per prize level with its count of matched numbers, rank name and
// amount per bet. A game without a special number has four levels (the mode "frmPrize"), a game
// with one eight ("frmPrize1"). A count or rank is stored as soon as it is chosen; the amounts are
// checked all together and stored together by the confirm button.
class FrmPrize : public QDialog {
  Q_OBJECT
 public:
  FrmPrize(const QString& profile, bool specialGame, Prompter& prompter, AppSettings& settings,
           QWidget* parent = nullptr);
  // The rules of the session's profile, for its game kind.
  explicit FrmPrize(AppContext& ctx, QWidget* parent = nullptr);

  bool specialGame() const { return special_; }

 private:
  void buildLevel(int k, const prize::PrizeLevel& level);
  void confirm();

  QString profile_;
  bool special_;
  Prompter& prompter_;
  AppSettings& settings_;
  QTabWidget* tabs_ = nullptr;
  std::vector<QLineEdit*> amounts_;
};

}  // namespace velmora
