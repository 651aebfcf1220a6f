#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "engine/prize/PrizeRules.h"

namespace velmora {

struct Links;

namespace shell {
// Settings applications of the profile list, the user-name record and the fortune tool.
inline const QString kProfileApp = QStringLiteral("TRNZ");
inline const QString kUserNameApp = QStringLiteral("VOSKAR");
inline const QString kFortuneApp = QStringLiteral("KVOR");
// The service site, download pages and contact address (empty until the maker sets them).
inline const QString kLinksApp = QStringLiteral("Velmora");
}  // namespace shell

// From now on, the first failed write to each settings file of the run, and its first failed read,
// is told to the player through the run's prompter, as soon as the window's thread is back in its
// event loop (a write can happen while a window closes, where no box may be shown).
void tellFailedSettingsWrites();

// The settings the program reads and writes, as typed values. Each one keeps the application,
// section and key it has always been stored under, and its text format, so that existing settings
// files read as before. The windows and commands reach it through their AppContext; the engines
// read no settings: they are handed the values.
class AppSettings {
 public:
  // ---- one profile's game ----

  // "Initial"/"Bitnum": the pool size N, 10..30 (28 when unset, clamped into range).
  int poolSize(const QString& profile) const;
  // False when the settings file could not be written.
  bool setPoolSize(const QString& profile, int n);
  // "EspeSL"/"Exist": whether the fifth number is a special number ("True"/"False").
  bool specialNumber(const QString& profile) const;
  void setSpecialNumber(const QString& profile, bool on);
  // "setup"/"dayin": tickets per printed page; 5 when unset or not a usable count.
  int printPerPage(const QString& profile) const;
  void setPrintPerPage(const QString& profile, int perPage);
  // "Initial"/"Wd": the stability coefficient as stored; nullopt when unset or no 16-bit number.
  std::optional<int> stability(const QString& profile) const;
  void setStability(const QString& profile, int value);

  // "Initial"/"SelectHst" and "Selectint": the game whose history database the download takes,
  // and its place in the download list (5 when unset). An empty name: none chosen yet.
  struct DownloadGame {
    QString name;
    int index = 5;
  };
  DownloadGame downloadGame(const QString& profile) const;
  void setDownloadGame(const QString& profile, const DownloadGame& game);

  // The profile's prize rules of that game kind ("prize<k>"/"prizep<k>" and "Prizerank"); a value
  // that is missing or not a whole number in range reads as its default.
  prize::PrizeRules prizeRules(const QString& profile, bool specialGame) const;
  // What the player chose, stored at once: a level's count, or its rank name ("无奖" stores "").
  void setPrizeCount(const QString& profile, bool specialGame, int k, int count);
  void setPrizeRank(const QString& profile, int k, const QString& choice);
  // Checks every level's amount text first and stores all of them together, or none. Returns an
  // empty text on success; otherwise the message for the player, and `badLevel` (when given) the
  // first level whose text is not an amount (0 when the texts were fine but could not be stored).
  QString setPrizeAmounts(const QString& profile, bool specialGame, const QStringList& texts, int* badLevel = nullptr);
  // The settings application the profile's prize rules are stored under.
  static QString prizeRulesApp(const QString& profile);

  // "Initial"/"Zuhef6": the six-number window mode ("GAganf", "Gdanaganf") whose listing the
  // profile's six-number groups hold, so that their recall is captioned as they were listed;
  // empty when unknown.
  QString sixNumberListing(const QString& profile) const;
  void setSixNumberListing(const QString& profile, const QString& modeName);

  // ---- the program's own ----

  // The history service's host ("TRNZ"/"Service"/"HistoryHost"); empty until set.
  QString downloadHost() const;
  // The settings application that holds it.
  static QString serviceApp();
  void setDownloadHost(const QString& host);
  // The service's addresses ("Velmora"/"Links").
  Links links() const;

  // The fortune window's buyer type ("KVOR"/"Select"/"Option", 4 when unset) and birthday
  // ("KVOR"/"date"/"Birth", 1970-01-01 when unset or no date).
  struct Fortune {
    int buyerType = 4;
    QDate birth{1970, 1, 1};
  };
  Fortune fortune() const;
  void setFortune(const Fortune& fortune);

  // The names the user-name command recorded apart from the profile list ("VOSKAR"), each in its
  // own section with its stored password.
  QStringList recordedUserNames() const;
  // Writes one record, name and password together; false when it was not written, told as any
  // settings write, or left to the caller with `why`.
  bool recordUserName(const QString& section, const QString& name, const QString& storedPassword,
                      QString* why = nullptr);
};

}  // namespace velmora
