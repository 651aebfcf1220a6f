#include "app/shell/ProfileStore.h"

#include "app/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <optional>

#include "app/AppTitle.h"
#include "app/ProfileTemplates.h"
#include "app/history/HistoryText.h"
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

bool taken(const QStringList& names, const QString& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

// The names and passwords of the list as `file` holds it.
struct Listed {
  QStringList names, passwords;
};
Listed readList(const SettingsStore::Current& file) {
  Listed list;
  const std::optional<qint64> stored = storedCount(file.get(QStringLiteral("Option"), QStringLiteral("Usernum"), QStringLiteral("1")));
  const bool countSound = stored && *stored >= 0 && *stored <= ProfileList::kMaxProfiles;
  const int n = countSound ? int(*stored) : ProfileList::kMaxProfiles;
  // The slots a damaged count cannot vouch for are listed only when they are present, and a name
  // listed already (a slot left behind by a deletion) is not listed twice.
  const QStringList present = countSound ? QStringList() : file.sections();
  for (int k = 1; k <= n; ++k) {
    if (!countSound && !present.contains(slotSection(k))) continue;
    QString name = file.get(slotSection(k), QStringLiteral("Name"), defaultName(k));
    if (name.isEmpty()) name = defaultName(k);
    if (!countSound && taken(list.names, name)) continue;
    list.names << name;
    list.passwords << file.get(slotSection(k), QStringLiteral("Password"), QString());
  }
  return list;
}

// The list stored whole, count, names and passwords, and the slots above it removed with it: the
// file holds the old list or the new one, each password on its own name, and no slot beyond the
// count keeps a password to be offered back later.
QList<SettingsStore::Entry> entriesOf(const Listed& list, const QStringList& sections) {
  const int n = int(list.names.size());
  QList<SettingsStore::Entry> entries{{QStringLiteral("Option"), QStringLiteral("Usernum"), QString::number(n)}};
  for (int k = 1; k <= n; ++k) {
    entries.append({slotSection(k), QStringLiteral("Name"), list.names[k - 1]});
    entries.append({slotSection(k), QStringLiteral("Password"), list.passwords[k - 1]});
  }
  static const QRegularExpression slot(QStringLiteral("^Username(\\d+)$"));
  for (const QString& section : sections)
    if (const auto m = slot.match(section); m.hasMatch() && m.captured(1).toLongLong() > n)
      entries.append(SettingsStore::removal(section));
  return entries;
}

// The slot of the file's list that holds `name`: the one at `slot` where it still does (a list
// edited by hand may hold a name twice), else the first; 0 where none does.
int slotOf(const QStringList& names, const QString& name, int slot) {
  if (names.value(slot - 1) == name) return slot;
  return int(names.indexOf(name)) + 1;
}

SettingsStore::Current storedList() {
  return {[](const QString& section, const QString& key, const QString& defaultValue) {
            return SettingsStore::get(shell::kProfileApp, section, key, defaultValue);
          },
          [] { return SettingsStore::sections(shell::kProfileApp); }};
}
}  // namespace

void ProfileList::load() {
  const Listed stored = readList(storedList());
  read_ = SettingsStore::readable(shell::kProfileApp);
  take(stored.names, stored.passwords, SettingsStore::get(shell::kProfileApp, "Option", "Ftopt", "1"), {});
}

void ProfileList::take(const QStringList& names, const QStringList& passwords, const QString& ftopt,
                       const QHash<QString, bool>& known) {
  names_ = names;
  passwords_ = passwords;
  usable_.clear();
  for (const QString& name : names_) {
    const auto it = known.constFind(name);
    usable_.push_back(it != known.constEnd() ? *it : isUsableProfile(name));
  }
  const std::optional<qint64> entered = storedCount(ftopt);
  ftopt_ = count() == 0 ? 0 : int(std::clamp<qint64>(entered.value_or(1), 1, count()));
}

bool ProfileList::change(const QString& concerned,
                         const std::function<QString(QStringList& names, QStringList& passwords)>& edit, QString* why) {
  if (!read_) {
    const QString cause =
        QStringLiteral("用户列表的设置文件 %1 没能读出，程序不改动它，以免其中的用户和密码丢失")
            .arg(QDir::toNativeSeparators(SettingsStore::fileFor(shell::kProfileApp)));
    if (why) *why = cause;
    qWarning("%s", qUtf8Printable(cause));
    return false;
  }
  QString refused;
  std::optional<Listed> kept;
  QString ftopt;
  const bool written = SettingsStore::update(
      shell::kProfileApp,
      [&](const SettingsStore::Current& file) -> QList<SettingsStore::Entry> {
        const Listed before = readList(file);
        Listed list = before;
        ftopt = file.get(QStringLiteral("Option"), QStringLiteral("Ftopt"), QStringLiteral("1"));
        refused = edit(list.names, list.passwords);
        kept = refused.isEmpty() ? list : before;
        if (!refused.isEmpty()) return {};
        return entriesOf(list, file.sections());
      },
      why);
  if (written && kept) {
    // The list as the file holds it now: this change, and whatever another copy stored meanwhile.
    // Among many profiles a look at every folder would hold the window: only the folder of the
    // profile changed, and of any another copy listed, is looked at; the others are as they were.
    QHash<QString, bool> known;
    for (int k = 0; k < count(); ++k)
      if (names_[k] != concerned) known.insert(names_[k], usable_[size_t(k)]);
    take(kept->names, kept->passwords, ftopt, known);
  } else {
    // Not written: the list is read again whole, as the file holds it.
    load();
  }
  if (!refused.isEmpty() && why) *why = refused;
  return written && refused.isEmpty();
}

bool ProfileList::nameTaken(const QString& name, int exceptSlot) const {
  for (int k = 1; k <= count(); ++k) {
    if (k != exceptSlot && names_[k - 1].compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

int ProfileList::add(const QString& name, const QString& storedPassword, QString* why) {
  const bool added = change(
      name, [&](QStringList& names, QStringList& passwords) {
        if (taken(names, name)) return shell::kNameTaken;
        if (names.size() >= kMaxProfiles) return shell::kProfileLimit;
        names << name;
        passwords << storedPassword;
        return QString();
      },
      why);
  return added ? int(names_.indexOf(name)) + 1 : 0;
}

bool ProfileList::remove(int slot, QString* why) {
  if (slot < 1 || slot > count()) return false;
  const QString name = names_[slot - 1];
  return change(
      name, [&](QStringList& names, QStringList& passwords) {
        // One that another copy removed already is gone as the player wants.
        if (const int at = slotOf(names, name, slot)) {
          names.removeAt(at - 1);
          passwords.removeAt(at - 1);
        }
        return QString();
      },
      why);
}

bool ProfileList::setPassword(int slot, const QString& storedPassword, QString* why) {
  if (slot < 1 || slot > count()) return false;
  const QString name = names_[slot - 1];
  return change(
      name, [&](QStringList& names, QStringList& passwords) {
        const int at = slotOf(names, name, slot);
        if (!at) return QStringLiteral("用户“%1”已不在用户列表中（另一个运行的副本可能删除了它）").arg(quotedName(name));
        passwords[at - 1] = storedPassword;
        return QString();
      },
      why);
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
  if (const QString why = makeProfileFolder(folder, name); !why.isEmpty()) {
    if (error) *error = why;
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
  // A list that was not read lists none of the player's profiles, and without the user-name
  // record every folder that command made would look lost: nothing is offered on either.
  if (!list.read() || !SettingsStore::readable(shell::kUserNameApp)) return {};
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

QString setAsideDeletedProfileFiles(const QString& name) {
  // A folder that still holds its history database is that profile's, and so are its text and settings.
  if (!isUsableProfile(name) || QFileInfo::exists(findCaseInsensitive(profileDir(name), name + ".mdb"))) return {};
  QStringList kept, failed;
  for (const QString& file : {historyTextPath(name), SettingsStore::fileFor(profileSettingsApp(name))}) {
    if (standingAt(AT_FDCWD, QFile::encodeName(file)).kind == Standing::Kind::Nothing) continue;
    QString error;
    const QString moved = moveAsideDated(file, QStringLiteral("已删除"), &error);
    if (moved.isEmpty())
      failed << error;
    else
      kept << QDir::toNativeSeparators(moved);
  }
  QString told;
  if (!kept.isEmpty())
    told = QStringLiteral("已删除的用户“%1”留下的历史号码文本和设置没有删除，已改名保存为：\n%2\n此后同名的用户不会用到它们。")
               .arg(quotedName(name), kept.join('\n'));
  if (!failed.isEmpty())
    told += (told.isEmpty() ? QString() : QStringLiteral("\n\n")) +
            QStringLiteral("已删除的用户“%1”留下的文件无法改名保存，同名的新用户会用到它们：\n%2")
                .arg(quotedName(name), failed.join('\n'));
  return told;
}

ProfileChange makeProfile(ProfileList& list, const QString& name, const QString& storedPassword) {
  ProfileChange made;
  QString why;
  made.slot = list.add(name, storedPassword, &why);
  if (!made.slot) {
    made.warnings << QStringLiteral("新用户“%1”没有建立：%2").arg(quotedName(name), why);
    return made;
  }
  // A profile made anew starts empty, whatever a deleted one of its name left outside its folder.
  if (const QString kept = setAsideDeletedProfileFiles(name); !kept.isEmpty()) made.notes << kept;
  // A folder that cannot be prepared now is repaired when the profile is entered.
  prepareProfileFolder(name);
  return made;
}

ProfileChange deleteProfile(ProfileList& list, int slot) {
  ProfileChange deleted;
  // Out of the list first: a profile the list keeps (its write failed) keeps its files too.
  const QString name = list.name(slot);
  QString why;
  if (!list.remove(slot, &why)) {
    deleted.slot = int(list.names().indexOf(name)) + 1;
    deleted.warnings << QStringLiteral("用户“%1”没有删除：%2").arg(quotedName(name), why);
    return deleted;
  }
  QString error;
  if (!deleteProfileFiles(name, &error)) deleted.warnings << error;
  if (const QString kept = setAsideDeletedProfileFiles(name); !kept.isEmpty()) deleted.notes << kept;
  return deleted;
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
