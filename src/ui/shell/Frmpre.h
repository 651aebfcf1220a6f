#pragma once
#include "app/Prompter.h"
#include <QDialog>
#include <QLineEdit>
#include <QWidget>
#include <optional>

#include "app/shell/ProfileStore.h"
#include "ui/widgets/BusyCursor.h"

class QFrame;
class QLabel;
class QListWidget;

namespace velmora {

class Session;
struct AppContext;
class AppSettings;

// The password window: asks the password of a profile and compares it with the stored value.
class FrmLogin : public QDialog {
  Q_OBJECT
 public:
  // The one password window of the run, created on first use.
  static FrmLogin& instance();

  // Shows the window modally against `strPword`, naming the profile whose password it asks;
  // returns LoginSucceeded.
  bool check(Prompter& prompter, const QString& strPword, const QString& profile);
  bool LoginSucceeded = false;
  // What was typed when the check succeeded (to re-hash a plain stored value).
  QString typed() const { return txtPassword_->text(); }

 protected:
  void reject() override;

 private:
  explicit FrmLogin(QWidget* parent = nullptr);
  void cmdOK_Click();
  QLineEdit* txtPassword_;
  QLabel* lblProfile_;
  QString strPword_;
  Prompter* prompter_ = nullptr;  // while check() runs
  // While the window waits for the player's password: the normal pointer over it.
  std::optional<AnswerPointer> answering_;
};

// The start window: lists the profiles, creates, deletes and enters them.
class Frmpre : public QWidget {
  Q_OBJECT
 public:
  explicit Frmpre(AppContext& ctx, QWidget* parent = nullptr);

  void Label2_Click();  // new profile
  void Label3_Click();  // enter
  void Label4_Click();  // delete

 Q_SIGNALS:
  // A profile was entered: the session names it and the window is about to close.
  void entered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setBorder(QLabel* label, bool on);
  // The name as listed: an unusable one says so.
  QString listedName(int slot) const;
  // Lists the profiles anew, choosing `row` (the last where fewer; none when negative).
  void relist(int row);
  Session& session_;
  Prompter& prompter_;
  AppSettings& settings_;
  ProfileList list_;
  QListWidget* LstName_;
  QWidget* Frame1_;
  QLabel* labels_[3];
};

}  // namespace velmora
