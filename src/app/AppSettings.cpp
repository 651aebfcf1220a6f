/*
 * Translates between typed settings and the text entries of SettingsStore, which are addressed by
 * application, section and key. The class holds no values itself: a getter reads the store on each
 * call and a setter writes straight to it, so two AppSettings objects see the same settings.
 * Per-profile entries go to the application that profileSettingsApp() names for the profile. Range
 * checks sit mainly on the reading side, where an unusable number gives way to a default or is
 * clamped.
 */
#include "app/AppSettings.h"

#include <algorithm>

#include <QCoreApplication>

#include "app/Links.h"
#include "app/Prompter.h"
#include "domain/DateText.h"
#include "domain/OutsideText.h"
#include "domain/VbRules.h"
#include "store/SettingsStore.h"

namespace velmora {

// Registers one callback for writes and one for reads, which differ only in the title of their
// box. Each callback merely queues the message; the box itself opens later from the event loop.
void tellFailedSettingsWrites() {
  const auto warning = [](const QString& title) {
    // The title is captured by value because the returned callback outlives this call.
    return [title](const QString& message) {
      QCoreApplication* app = QCoreApplication::instance();
      if (!app) return;  // logged by the store
      // Queued on the application object, so the box runs in that object's thread whichever thread
      // met the failure. Prompter::current() is asked only then, which gives the prompter in force
      // when the box is shown.
      QMetaObject::invokeMethod(
          app, [message, title] { say(Prompter::current(), message, title, MsgIcon::Warning); }, Qt::QueuedConnection);
    };
  };
  SettingsStore::onWriteFailure(warning(QStringLiteral("设置无法保存")));
  SettingsStore::onReadFailure(warning(QStringLiteral("设置无法读取")));
}

namespace {

const QString kInitial = QStringLiteral("Initial");
// The history service's host.
const QString kServiceApp = QStringLiteral("TRNZ");

// A stored whole number, or nullopt for anything else.
std::optional<qint64> storedWhole(const QString& text) {
  // Surrounding blanks are accepted, so " 12 " gives 12; empty text, "1.5" and numbers beyond 64
  // bits leave ok false.
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The prize rules' sections: level k's count ("0") and amount ("Money"), and the rank names by level.
QString prizeLevelSection(bool specialGame, int k) {
  // Level 3 gives "prize3", or "prizep3" for the special game, so the two kinds keep separate
  // counts and amounts.
  return (specialGame ? QStringLiteral("prizep") : QStringLiteral("prize")) + QString::number(k);
}
// Has no variant for the special game: a rank name stored for level 2 applies to both kinds.
const QString kPrizeRankSection = QStringLiteral("Prizerank");

}  // namespace

// ---- one profile's game ----

int AppSettings::poolSize(const QString& profile) const {
  // A stored 45 reads as 30 and a stored 3 as 10.
  return std::clamp(SettingsStore::getInt(profileSettingsApp(profile), kInitial, "Bitnum", 28), 10, 30);
}

bool AppSettings::setPoolSize(const QString& profile, int n) {
  // Stored as given; the range is applied when poolSize() reads it back.
  return SettingsStore::setMany(profileSettingsApp(profile), {{kInitial, "Bitnum", QString::number(n)}});
}

bool AppSettings::specialNumber(const QString& profile) const {
  return SettingsStore::getBool(profileSettingsApp(profile), "EspeSL", "Exist", false);
}

void AppSettings::setSpecialNumber(const QString& profile, bool on) {
  SettingsStore::set(profileSettingsApp(profile), "EspeSL", "Exist", on ? "True" : "False");
}

int AppSettings::printPerPage(const QString& profile) const {
  const auto v = parseInt16(SettingsStore::get(profileSettingsApp(profile), "setup", "dayin", "5"));
  // Text that is no 16-bit number, "0" and negative counts all read as 5, so callers can divide by
  // the result.
  return v && *v >= 1 ? *v : 5;
}

void AppSettings::setPrintPerPage(const QString& profile, int perPage) {
  SettingsStore::set(profileSettingsApp(profile), "setup", "dayin", QString::number(perPage));
}

QString AppSettings::sixNumberListing(const QString& profile) const {
  return SettingsStore::get(profileSettingsApp(profile), kInitial, "Zuhef6");
}

void AppSettings::setSixNumberListing(const QString& profile, const QString& modeName) {
  SettingsStore::set(profileSettingsApp(profile), kInitial, "Zuhef6", modeName);
}

std::optional<int> AppSettings::stability(const QString& profile) const {
  // An optional keeps a stored 0 apart from no usable value at all.
  const std::optional<qint16> v = parseInt16(SettingsStore::get(profileSettingsApp(profile), kInitial, "Wd"));
  if (!v) return std::nullopt;
  return *v;
}

void AppSettings::setStability(const QString& profile, int value) {
  SettingsStore::set(profileSettingsApp(profile), kInitial, "Wd", QString::number(value));
}

AppSettings::DownloadGame AppSettings::downloadGame(const QString& profile) const {
  const QString app = profileSettingsApp(profile);
  return {SettingsStore::get(app, kInitial, "SelectHst"), SettingsStore::getInt(app, kInitial, "Selectint", 5)};
}

void AppSettings::setDownloadGame(const QString& profile, const DownloadGame& game) {
  const QString app = profileSettingsApp(profile);
  // Name and index describe one choice, so they go to the store in a single call.
  SettingsStore::setMany(app, {{kInitial, "SelectHst", game.name}, {kInitial, "Selectint", QString::number(game.index)}});
}

QString AppSettings::prizeRulesApp(const QString& profile) { return profileSettingsApp(profile); }

prize::PrizeRules AppSettings::prizeRules(const QString& profile, bool specialGame) const {
  // Starts from the complete default rules and replaces only what the store holds in usable form,
  // so the number of levels comes from the defaults and not from the file.
  prize::PrizeRules rules = prize::defaultRules(specialGame);
  const QString app = prizeRulesApp(profile);
  for (int k = 1; k <= rules.levelCount(); ++k) {
    // Levels count from 1 in the store and from 0 in the list: level 1 is levels[0].
    prize::PrizeLevel& level = rules.levels[static_cast<size_t>(k - 1)];
    const QString section = prizeLevelSection(specialGame, k);
    level.rank = SettingsStore::get(app, kPrizeRankSection, QString::number(k), level.rank);
    // The range is checked on the 64-bit value before narrowing. A stored 4294967297 is rejected
    // here, whereas narrowing first could have turned it into 1. A rejected count leaves the
    // default, as "6" does.
    if (auto count = storedWhole(SettingsStore::get(app, section, QStringLiteral("0"))))
      if (*count >= 0 && *count <= 5) level.matched = static_cast<int>(*count);
    if (auto amount = storedWhole(SettingsStore::get(app, section, QStringLiteral("Money"))))
      if (*amount >= 0 && *amount <= prize::kMaxAmount) level.amount = static_cast<qint32>(*amount);
  }
  return rules;
}

void AppSettings::setPrizeCount(const QString& profile, bool specialGame, int k, int count) {
  // The count is not checked here; prizeRules() ignores one outside 0 to 5 when it reads the
  // level.
  SettingsStore::set(prizeRulesApp(profile), prizeLevelSection(specialGame, k), QStringLiteral("0"),
                     QString::number(count));
}

void AppSettings::setPrizeRank(const QString& profile, int k, const QString& choice) {
  SettingsStore::set(prizeRulesApp(profile), kPrizeRankSection, QString::number(k),
                     choice == prize::kNoRank ? QString() : choice);
}

QString AppSettings::setPrizeAmounts(const QString& profile, bool specialGame, const QStringList& texts, int* badLevel) {
  if (badLevel) *badLevel = 0;
  // Entries are only collected in the loop and written after it. With the texts "100" and "x",
  // level 2 fails, badLevel becomes 2 and the amount of level 1 is not stored either.
  QList<SettingsStore::Entry> entries;
  for (int k = 1; k <= texts.size(); ++k) {
    const auto amount = prize::parseAmount(texts[k - 1]);
    if (!amount) {
      if (badLevel) *badLevel = k;
      // The level number is filled in first and the two texts together in one call, so a "%3"
      // within the player's text is not taken for a placeholder.
      return QStringLiteral("第%1级的单注中奖金额“%2”不是整数.\r%3").arg(k).arg(quotedOutside(texts[k - 1]), prize::kAmountErrorText);
    }
    // Stores the parsed number and not the typed text, so the entry has the plain form that
    // storedWhole() reads.
    entries.append({prizeLevelSection(specialGame, k), QStringLiteral("Money"), QString::number(*amount)});
  }
  // badLevel is still 0 at this point, which tells the caller that the texts were fine and the
  // writing failed.
  if (!SettingsStore::setMany(prizeRulesApp(profile), entries))
    return QStringLiteral("中奖金额无法保存:设置文件 %1 不能写入.").arg(SettingsStore::fileFor(prizeRulesApp(profile)));
  return {};
}

// ---- the program's own ----

QString AppSettings::serviceApp() { return kServiceApp; }

QString AppSettings::downloadHost() const {
  return SettingsStore::get(kServiceApp, "Service", "HistoryHost").trimmed();
}

void AppSettings::setDownloadHost(const QString& host) { SettingsStore::set(kServiceApp, "Service", "HistoryHost", host); }

Links AppSettings::links() const {
  Links l;
  // All trailing slashes are dropped, not just one.
  l.siteUrl = SettingsStore::get(shell::kLinksApp, "Links", "strSiteUrl").trimmed();
  while (l.siteUrl.endsWith('/')) l.siteUrl.chop(1);
  // The index matches the number in the key, strDownUrl1 to strDownUrl3; element 0 is not filled
  // here.
  for (int i = 1; i <= 3; ++i)
    l.downUrl[size_t(i)] = SettingsStore::get(shell::kLinksApp, "Links", QStringLiteral("strDownUrl%1").arg(i)).trimmed();
  l.mailTo = SettingsStore::get(shell::kLinksApp, "Links", "strMailTo").trimmed();
  return l;
}

AppSettings::Fortune AppSettings::fortune() const {
  // Begins with the struct's defaults; a type that is no integer or a birthday that does not parse
  // leaves its default standing, independently of the other.
  Fortune f;
  bool ok = false;
  const int type = SettingsStore::get(shell::kFortuneApp, "Select", "Option", "4").trimmed().toInt(&ok);
  if (ok) f.buyerType = type;
  const QDate birth = parseShortDate(SettingsStore::get(shell::kFortuneApp, "date", "Birth", "1970-01-01"));
  if (birth.isValid()) f.birth = birth;
  return f;
}

void AppSettings::setFortune(const Fortune& fortune) {
  // The date is written with shortDateText() and read back with parseShortDate(), so the two
  // formats must stay matched.
  SettingsStore::setMany(shell::kFortuneApp, {{"date", "Birth", shortDateText(fortune.birth)},
                                              {"Select", "Option", QString::number(fortune.buyerType)}});
}

QStringList AppSettings::recordedUserNames() const {
  QStringList names;
  // Yields one name per section in the order the store lists them; equal names are not merged.
  for (const QString& section : SettingsStore::sections(shell::kUserNameApp))
    names << SettingsStore::get(shell::kUserNameApp, section, "Name");
  return names;
}

bool AppSettings::recordUserName(const QString& section, const QString& name, const QString& storedPassword,
                                 QString* why) {
  const QList<SettingsStore::Entry> entries{{section, "Name", name}, {section, "Password", storedPassword}};
  // The callback returns the same two entries whatever the store holds at present, so name and
  // password are handed over together.
  return SettingsStore::update(shell::kUserNameApp, [&](const SettingsStore::Current&) { return entries; }, why);
}

}  // namespace velmora
