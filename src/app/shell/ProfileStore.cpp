#include "app/shell/ProfileStore.h"

#include "app/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>
#include <optional>

#include "app/AppTitle.h"
#include "app/ProfileTemplates.h"
#include "domain/OutsideText.h"
#include "store/FileAccess.h"
#include "store/Paths.h"
#include "app/Prompter.h"
#include "store/Schemas.h"
#include "store/SettingsStore.h"
#include "app/shell/ShellTexts.h"

namespace velmora {

namespace {
QString slotSection(int slot) { return QStringLiteral("Username") + QString::number(slot); }
QString defaultName(int slot) { return QStringLiteral("新用户") + QString::number(slot); }

// The whole list in one write, the slot a deletion frees removed with it: the file holds the old
// list or the new one, each password on its own name. Where the write fails the list stays as the
// player changed it for this run (he is told it is not kept), and the next write that lands
// stores it whole.
void writeList(const QStringList& names, const QStringList& passwords) {
  QList<SettingsStore::Entry> entries{{QStringLiteral("Option"), QStringLiteral("Usernum"), QString::number(names.size())}};
  for (int k = 1; k <= names.size(); ++k) {
    entries.append({slotSection(k), QStringLiteral("Name"), names[k - 1]});
    entries.append({slotSection(k), QStringLiteral("Password"), passwords[k - 1]});
  }
  entries.append(SettingsStore::removal(slotSection(int(names.size()) + 1)));
  SettingsStore::setMany(shell::kProfileApp, entries);
}
}  // namespace

namespace {
// A count as stored: a whole number, or nothing when the text is not one (an overflowing number
// of digits counts as above every limit).
std::optional<qint64> storedCount(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  const qint64 v = t.toLongLong(&ok);
  if (ok) return v;
  static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
  if (digits.match(t).hasMatch()) return t.startsWith('-') ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
  return std::nullopt;
}
}  // namespace

void ProfileList::load() {
  names_.clear();
  passwords_.clear();
  usable_.clear();
  const std::optional<qint64> stored = storedCount(SettingsStore::get(shell::kProfileApp, "Option", "Usernum", "1"));
  const bool countSound = stored && *stored >= 0 && *stored <= kMaxProfiles;
  const int n = countSound ? int(*stored) : kMaxProfiles;
  // The slots a damaged count cannot vouch for are listed only when they are present, and a name
  // listed already (a slot left behind by a deletion) is not listed twice.
  const QStringList present = countSound ? QStringList() : SettingsStore::sections(shell::kProfileApp);
  for (int k = 1; k <= n; ++k) {
    if (!countSound && !present.contains(slotSection(k))) continue;
    QString name = SettingsStore::get(shell::kProfileApp, slotSection(k), "Name", defaultName(k));
    if (name.isEmpty()) name = defaultName(k);
    if (!countSound && nameTaken(name)) continue;
    names_ << name;
    passwords_ << SettingsStore::get(shell::kProfileApp, slotSection(k), "Password", QString());
    usable_.push_back(isUsableProfile(name));
  }
  const std::optional<qint64> ftopt = storedCount(SettingsStore::get(shell::kProfileApp, "Option", "Ftopt", "1"));
  ftopt_ = count() == 0 ? 0 : int(std::clamp<qint64>(ftopt.value_or(1), 1, count()));
}

bool ProfileList::nameTaken(const QString& name, int exceptSlot) const {
  for (int k = 1; k <= count(); ++k) {
    if (k != exceptSlot && names_[k - 1].compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

int ProfileList::add(const QString& name, const QString& storedPassword) {
  names_ << name;
  passwords_ << storedPassword;
  usable_.push_back(isUsableProfile(name));
  writeList(names_, passwords_);
  return count();
}

void ProfileList::remove(int slot) {
  if (slot < 1 || slot > count()) return;
  names_.removeAt(slot - 1);
  passwords_.removeAt(slot - 1);
  usable_.erase(usable_.begin() + (slot - 1));
  writeList(names_, passwords_);
}

void ProfileList::setPassword(int slot, const QString& storedPassword) {
  if (slot < 1 || slot > count()) return;
  passwords_[slot - 1] = storedPassword;
  writeList(names_, passwords_);
}

void ProfileList::writeEntered(int slot) {
  SettingsStore::set(shell::kProfileApp, "Option", "Ftopt", QString::number(slot));
}

FolderNameFault folderNameFault(const QString& name) {
  if (name.isEmpty()) return FolderNameFault::Empty;
  if (name.size() > kMaxProfileNameLength) return FolderNameFault::TooLong;
  if (name.startsWith('.') || name.endsWith('.')) return FolderNameFault::Dots;
  if (name.trimmed() != name) return FolderNameFault::BlankEnds;
  static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c)) return FolderNameFault::Forbidden;
  }
  // The program's own entries of the data folder: a profile of that name would share the history
  // text folder of every profile (and delete it with itself), or could never get its folder.
  static const QStringList reserved = {QStringLiteral("Tessan历史号码"), templates::kHistory, templates::kFilnum,
                                       templates::kNumsave, templates::kGailv};
  for (const QString& r : reserved)
    if (name.compare(r, Qt::CaseInsensitive) == 0) return FolderNameFault::Reserved;
  return FolderNameFault::None;
}

bool isUsableProfile(const QString& name) {
  return isUsableFolderName(name) && isInsideFolder(profileDir(name), dataDir());
}

bool prepareProfileFolder(const QString& name, QString* error) {
  const QString folder = profileDir(name);
  if (!isUsableProfile(name)) {
    if (error) *error = QStringLiteral("用户名不能用作文件夹名称：%1").arg(quotedName(name));
    return false;
  }
  if (!QFileInfo::exists(folder) && !(QDir().mkpath(folder) && makePrivateFolder(folder))) {
    if (error) *error = QStringLiteral("无法建立文件夹 %1").arg(folder);
    return false;
  }
  return copyMissingProfileTemplates(folder, name, error);
}

QStringList lostProfileFolders(const ProfileList& list) {
  // The user-name command makes folders for names it records apart; they were never in the list.
  const QStringList recorded = AppSettings().recordedUserNames();
  QStringList lost;
  const QDir data(dataDir());
  for (const QString& folder : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (!isUsableFolderName(folder) || list.nameTaken(folder) || recorded.contains(folder, Qt::CaseInsensitive))
      continue;
    const QString history = findCaseInsensitive(data.filePath(folder), folder + ".mdb");
    if (QFileInfo(history).isFile()) lost << folder;
  }
  return lost;
}

QStringList offerLostProfiles(Prompter& prompter, ProfileList& list) {
  QStringList lost = lostProfileFolders(list);
  lost = lost.mid(0, ProfileList::kMaxProfiles - list.count());
  if (lost.isEmpty()) return {};
  const QString question =
      QStringLiteral("数据文件夹 %1 中有 %2 个用户的文件夹不在用户列表中（用户列表的设置可能已损坏）：\n%3\n\n"
                     "它们的历史号码和其他文件都还在。是否把它们重新加入用户列表？重新加入的用户没有密码。")
          .arg(dataDir())
          .arg(lost.size())
          .arg(lost.join(QStringLiteral("、")));
  if (!confirm(prompter, question, appTitle())) return {};
  for (const QString& name : lost) list.add(name, QString());
  return lost;
}

bool deleteProfileFiles(const QString& name, QString* error) {
  const QString folder = profileDir(name);
  // The name comes back from the settings store, which can be edited by hand: never let it
  // reach outside the data folder.
  if (!isUsableProfile(name)) {
    if (error) *error = QStringLiteral("用户文件夹不在数据文件夹之内，没有删除任何文件：%1").arg(folder);
    return false;
  }
  QDir dir(folder);
  if (!dir.exists()) return true;
  bool ok = true;
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& f : files) {
    if (!QFile::remove(f.absoluteFilePath())) {
      ok = false;
      if (error) *error = QStringLiteral("无法删除 %1").arg(f.absoluteFilePath());
    }
  }
  return ok;
}

}  // namespace velmora
