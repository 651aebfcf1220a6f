#include "app/shell/ProfileStore.h"

#include "app/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cerrno>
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

SettingsStore::Current storedList() { return SettingsStore::current(shell::kProfileApp); }

// A deletion under way is recorded in the list's own file, in a section of its own beside the
// slots, so that the profile leaves the list and its deletion is recorded in one write; a making
// that sets files aside records where they go before it moves them, and the list's write that adds
// the profile drops that record. The data folder is recorded with each: copies on other data
// folders may share the file, and their folders of that name are not this change's.
const QString kDeletion = QStringLiteral("Deletion"), kMaking = QStringLiteral("Making");
struct ChangeRecord {
  QString section, name, password;
  int slot = 0;
  QStringList asides;
};
const QString kAsideKeys[] = {QStringLiteral("TextAside"), QStringLiteral("SettingsAside")};
bool isRecordSection(const QString& section, const QString& kind) {
  if (!section.startsWith(kind) || section.size() == kind.size()) return false;
  for (qsizetype i = kind.size(); i < section.size(); ++i)
    if (!section[i].isDigit()) return false;
  return true;
}
// This data folder's records of `kind` (kDeletion or kMaking), optionally only those of `name`.
QList<ChangeRecord> changeRecords(const SettingsStore::Current& file, const QString& kind, const QString& only = {}) {
  QList<ChangeRecord> records;
  for (const QString& s : file.sections()) {
    if (!isRecordSection(s, kind) || file.get(s, QStringLiteral("Folder"), QString()) != dataDir()) continue;
    const QString name = file.get(s, QStringLiteral("Name"), QString());
    if (name.isEmpty() || (!only.isEmpty() && name != only)) continue;
    QStringList asides;
    for (const QString& key : kAsideKeys) asides << file.get(s, key, QString());
    records.append({s, name, file.get(s, QStringLiteral("Password"), QString()),
                    file.get(s, QStringLiteral("Slot"), QString()).toInt(), asides});
  }
  return records;
}
// The entries that record a change of `kind` to the profile `name`, in the section its record of
// that kind holds (else a free one).
QList<SettingsStore::Entry> recordEntries(const SettingsStore::Current& file, const QString& kind, const QString& name,
                                          const QStringList& asides, const QString& password = {}, int slot = 0) {
  const QList<ChangeRecord> held = changeRecords(file, kind, name);
  QString section = held.isEmpty() ? QString() : held.first().section;
  for (int k = 1; section.isEmpty(); ++k)
    if (!file.sections().contains(kind + QString::number(k))) section = kind + QString::number(k);
  QList<SettingsStore::Entry> entries{{section, QStringLiteral("Name"), name}, {section, QStringLiteral("Folder"), dataDir()}};
  if (kind == kDeletion)
    entries << SettingsStore::Entry{section, QStringLiteral("Password"), password}
            << SettingsStore::Entry{section, QStringLiteral("Slot"), QString::number(slot)};
  for (int k = 0; k < int(std::size(kAsideKeys)); ++k) entries << SettingsStore::Entry{section, kAsideKeys[k], asides.value(k)};
  return entries;
}
QList<SettingsStore::Entry> recordRemovals(const SettingsStore::Current& file, const QString& kind, const QString& name) {
  QList<SettingsStore::Entry> removals;
  for (const ChangeRecord& record : changeRecords(file, kind, name)) removals << SettingsStore::removal(record.section);
  return removals;
}

std::atomic<void (*)(ProfileStep)> gStep{nullptr};
void step(ProfileStep s) {
  if (const auto hook = gStep.load()) hook(s);
}
}  // namespace

void setProfileStepForTests(void (*hook)(ProfileStep step)) { gStep = hook; }

void ProfileList::load() {
  const SettingsStore::Current file = storedList();
  read_ = SettingsStore::readable(shell::kProfileApp);
  reload(file, {});
}

void ProfileList::reload(const SettingsStore::Current& file, const QHash<QString, bool>& known) {
  const Listed stored = readList(file);
  const std::optional<qint64> usernum = storedCount(file.get(QStringLiteral("Option"), QStringLiteral("Usernum"), QString()));
  countStored_ = usernum && *usernum >= 0 && *usernum <= kMaxProfiles;
  deleting_.clear();
  making_.clear();
  for (const ChangeRecord& record : changeRecords(file, kDeletion)) deleting_.insert(record.name, record.asides);
  for (const ChangeRecord& record : changeRecords(file, kMaking)) making_.insert(record.name, record.asides);
  names_ = stored.names;
  passwords_ = stored.passwords;
  usable_.clear();
  for (const QString& name : names_) {
    const auto it = known.constFind(name);
    usable_.push_back(it != known.constEnd() ? *it : isUsableProfile(name));
  }
  const std::optional<qint64> ftopt = storedCount(file.get(QStringLiteral("Option"), QStringLiteral("Ftopt"), QStringLiteral("1")));
  ftopt_ = count() == 0 ? 0 : int(std::clamp<qint64>(ftopt.value_or(1), 1, count()));
}

bool ProfileList::change(const QString& concerned,
                         const std::function<QString(QStringList& names, QStringList& passwords)>& edit, QString* why) {
  return changeFile(
      concerned,
      [&](const SettingsStore::Current&, QStringList& names, QStringList& passwords, QList<SettingsStore::Entry>&) {
        return edit(names, passwords);
      },
      why);
}

bool ProfileList::changeFile(const QString& concerned, const Edit& edit, QString* why) {
  if (!read_) {
    const QString cause =
        QStringLiteral("用户列表的设置文件 %1 没能读出，程序不改动它，以免其中的用户和密码丢失")
            .arg(QDir::toNativeSeparators(SettingsStore::fileFor(shell::kProfileApp)));
    if (why) *why = cause;
    qWarning("%s", qUtf8Printable(cause));
    return false;
  }
  QString refused;
  const bool written = SettingsStore::update(
      shell::kProfileApp,
      [&](const SettingsStore::Current& file) -> QList<SettingsStore::Entry> {
        Listed list = readList(file);
        QList<SettingsStore::Entry> more;
        refused = edit(file, list.names, list.passwords, more);
        if (!refused.isEmpty()) return {};
        return entriesOf(list, file.sections()) + more;
      },
      why);
  // The list as the file holds it now: this change, and whatever another copy stored meanwhile.
  // Among many profiles a look at every folder would hold the window: after a write, only the
  // folder of the profile changed, and of any another copy listed, is looked at; the others are as
  // they were. Not written: the list is read again whole.
  QHash<QString, bool> known;
  if (written)
    for (int k = 0; k < count(); ++k)
      if (names_[k] != concerned) known.insert(names_[k], usable_[size_t(k)]);
  reload(storedList(), known);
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
  const bool added = changeFile(
      name, [&](const SettingsStore::Current& file, QStringList& names, QStringList& passwords,
                QList<SettingsStore::Entry>& more) {
        if (taken(names, name)) return shell::kNameTaken;
        if (names.size() >= kMaxProfiles) return shell::kProfileLimit;
        names << name;
        passwords << storedPassword;
        more << recordRemovals(file, kMaking, name);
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

bool ProfileList::removeRecordingDeletion(int slot, const QStringList& asides, QString* why) {
  if (slot < 1 || slot > count()) return false;
  const QString name = names_[slot - 1];
  const QString password = passwords_[slot - 1];
  return changeFile(
      name, [&](const SettingsStore::Current& file, QStringList& names, QStringList& passwords,
                QList<SettingsStore::Entry>& more) {
        // One that another copy removed already is still this folder's to delete.
        QString stored = password;
        int at = slotOf(names, name, slot);
        if (at) {
          stored = passwords[at - 1];
          names.removeAt(at - 1);
          passwords.removeAt(at - 1);
        } else {
          at = slot;
        }
        more << recordEntries(file, kDeletion, name, asides, stored, at);
        return QString();
      },
      why);
}

bool ProfileList::endDeletion(const QString& name, bool relist, QString* why) {
  return changeFile(
      name, [&](const SettingsStore::Current& file, QStringList& names, QStringList& passwords,
                QList<SettingsStore::Entry>& more) {
        for (const ChangeRecord& record : changeRecords(file, kDeletion, name)) {
          // A profile of the name listed meanwhile owns the folder now.
          if (relist && !taken(names, name)) {
            if (names.size() >= kMaxProfiles) return shell::kProfileLimit;
            const int at = std::clamp(record.slot, 1, int(names.size()) + 1);
            names.insert(at - 1, name);
            passwords.insert(at - 1, record.password);
            relist = false;
          }
          more << SettingsStore::removal(record.section);
        }
        return QString();
      },
      why);
}

bool ProfileList::recordMaking(const QString& name, const QStringList& asides, QString* why) {
  return changeFile(
      name, [&](const SettingsStore::Current& file, QStringList&, QStringList&, QList<SettingsStore::Entry>& more) {
        more << recordEntries(file, kMaking, name, asides);
        return QString();
      },
      why);
}

bool ProfileList::endMaking(const QString& name, QString* why) {
  return changeFile(
      name, [&](const SettingsStore::Current& file, QStringList&, QStringList&, QList<SettingsStore::Entry>& more) {
        more << recordRemovals(file, kMaking, name);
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
    if (!isUsableFolderName(folder) || list.nameTaken(folder) || recorded.contains(folder, Qt::CaseInsensitive) ||
        list.deletionsUnderWay().contains(folder))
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
  // Why they are not listed, as far as the list's file tells it: a deletion under way is finished
  // before this, so a sound list did not lose them.
  const QString ini = QDir::toNativeSeparators(SettingsStore::fileFor(shell::kProfileApp));
  const QString cause =
      !QFileInfo::exists(SettingsStore::fileFor(shell::kProfileApp))
          ? QStringLiteral("用户列表的设置文件 %1 不存在").arg(ini)
      : !list.countStored()
          ? QStringLiteral("用户列表的设置文件 %1 中没有完好的用户数，它可能已损坏").arg(ini)
          : QStringLiteral("用户列表的设置完好：这些文件夹可能是早先的程序删除用户时没有删完的，也可能是从别处放进来的");
  const QString question =
      QStringLiteral("数据文件夹 %1 中有 %2 个用户的文件夹不在用户列表中（%3）：\n%4\n\n"
                     "它们的历史号码和其他文件都还在。是否把它们重新加入用户列表？重新加入的用户没有密码。")
          .arg(dataDir())
          .arg(lost.size())
          .arg(cause, lost.join(QStringLiteral("、")));
  if (!confirm(prompter, question, appTitle())) return {};
  for (const QString& name : lost) list.add(name, QString());
  return lost;
}

QStringList profileFilesOutside(const QString& name) {
  return {historyTextPath(name), SettingsStore::fileFor(profileSettingsApp(name))};
}

QStringList freeAsideNames(const QString& name) {
  QStringList names;
  for (const QString& file : profileFilesOutside(name))
    names << (standingAt(AT_FDCWD, QFile::encodeName(file)).kind == Standing::Kind::Nothing
                  ? QString()
                  : datedSiblingPath(file, QStringLiteral("已删除")));
  return names;
}

namespace {
// Moves `file` to `target`, a name beside it that was free; where it is taken meanwhile (or none
// was chosen), to another dated name.
QString moveAside(const QString& file, const QString& target, QString* error) {
  const QFileInfo from(file), to(target);
  if (!target.isEmpty() && to.absolutePath() == from.absolutePath()) {
    QString why;
    const std::optional<HeldFolder> folder = HeldFolder::open(from.absolutePath(), &why);
    if (folder && folder->renameToNew(QFile::encodeName(from.fileName()), QFile::encodeName(to.fileName()))) return target;
  }
  return moveAsideDated(file, QStringLiteral("已删除"), error);
}
}  // namespace

QString setAsideDeletedProfileFiles(const QString& name, bool made, const QStringList& asides) {
  // A folder that still holds its history database is that profile's, and so are its text and settings.
  if (!isUsableProfile(name) || QFileInfo::exists(findCaseInsensitive(profileDir(name), name + ".mdb"))) return {};
  QStringList kept, failed;
  const QStringList files = profileFilesOutside(name);
  for (int k = 0; k < files.size(); ++k) {
    const QString aside = asides.value(k);
    if (standingAt(AT_FDCWD, QFile::encodeName(files[k])).kind == Standing::Kind::Nothing) {
      if (!aside.isEmpty() && standingAt(AT_FDCWD, QFile::encodeName(aside)).kind != Standing::Kind::Nothing)
        kept << QDir::toNativeSeparators(aside);
      continue;
    }
    QString error;
    const QString moved = moveAside(files[k], aside, &error);
    if (moved.isEmpty()) {
      failed << error;
      continue;
    }
    kept << QDir::toNativeSeparators(moved);
    step(ProfileStep::FileSetAside);
  }
  const QString who = quotedName(name);
  QString told;
  if (!kept.isEmpty())
    told = made ? QStringLiteral("已有名为“%1”的历史号码文本或设置，它们不是新用户的（可能是放在那里的，也可能是早先删除的同名用户留下的），"
                                 "已改名保存为：\n%2\n新用户从空白开始。")
                      .arg(who, kept.join('\n'))
                : QStringLiteral("已删除的用户“%1”留下的历史号码文本和设置没有删除，已改名保存为：\n%2\n此后同名的用户不会用到它们。")
                      .arg(who, kept.join('\n'));
  if (!failed.isEmpty())
    told += (told.isEmpty() ? QString() : QStringLiteral("\n\n")) +
            (made ? QStringLiteral("名为“%1”的历史号码文本或设置无法改名保存，新用户会用到它们：\n%2")
                  : QStringLiteral("已删除的用户“%1”留下的文件无法改名保存（建立同名的新用户时会再试）：\n%2"))
                .arg(who, failed.join('\n'));
  return told;
}

namespace {
// What removing the files of a profile's folder came to.
struct Removal {
  QString databaseKept;  // why its history database could not be removed (nothing was then)
  QStringList setAside;  // each other file that could not be removed, and where it is kept
  QStringList left;      // each that could neither be removed nor set aside, and why
};

// Removes the files directly in the folder of the profile `name`, its history database first, so
// that a database that cannot go leaves every file of the profile as it was. Another file that
// cannot go is moved to a dated name beside it, which no profile reads.
Removal removeFolderFiles(const QString& name) {
  Removal removal;
  const QString folder = profileDir(name);
  if (standingAt(AT_FDCWD, QFile::encodeName(folder)).kind == Standing::Kind::Nothing) return removal;
  QString why;
  const std::optional<HeldFolder> held = HeldFolder::open(folder, &why);
  if (!held) {
    removal.databaseKept = why;
    return removal;
  }
  const QByteArray database = QFile::encodeName(QFileInfo(findCaseInsensitive(folder, name + ".mdb")).fileName());
  if (standingAt(held->descriptor(), database).kind != Standing::Kind::Nothing) {
    if (!held->remove(database)) {
      removal.databaseKept = QStringLiteral("无法删除 %1：%2").arg(held->filePath(database), systemCause(errno));
      return removal;
    }
    step(ProfileStep::DatabaseRemoved);
  }
  for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    const QByteArray entry = QFile::encodeName(file);
    if (!held->remove(entry)) {
      const QString cause = systemCause(errno);
      QString error;
      const QString moved = moveAsideDated(held->filePath(entry), QStringLiteral("已删除"), &error);
      if (moved.isEmpty())
        removal.left << QStringLiteral("%1（%2；%3）").arg(held->filePath(entry), cause, error);
      else
        removal.setAside << QStringLiteral("%1（%2）\n  已改名保存为 %3").arg(held->filePath(entry), cause, moved);
    }
    step(ProfileStep::FileRemoved);
  }
  return removal;
}

// Removes what the profile `name`, out of the list with its deletion recorded, leaves in this data
// folder, and then drops the record: the profile is gone whole, or, where its database cannot be
// removed, listed again with its password and every file. `before`: the deletion was begun earlier
// (a run stopped on its way, or its record could not be dropped), and is told so.
ProfileChange finishDeletion(ProfileList& list, const QString& name, bool before) {
  ProfileChange done;
  const QString who = quotedName(name);
  const bool usable = isUsableProfile(name);
  const Removal removal = usable ? removeFolderFiles(name) : Removal{};
  QString why;
  if (!removal.databaseKept.isEmpty()) {
    const bool relisted = list.endDeletion(name, true, &why);
    done.slot = int(list.names().indexOf(name)) + 1;
    const QString lead = before ? QStringLiteral("上次删除用户“%1”没有做完：它的历史号码数据库无法删除（%2），").arg(who, removal.databaseKept)
                                : QStringLiteral("用户“%1”没有删除：它的历史号码数据库无法删除（%2），").arg(who, removal.databaseKept);
    done.warnings << lead + (relisted ? QStringLiteral("它在用户列表中，密码和文件都没有改动。")
                                      : QStringLiteral("也没能把它列回用户列表（%1）；它的文件都还在，下次启动时程序会再试。").arg(why));
    return done;
  }
  if (!usable)
    done.warnings << QStringLiteral("用户文件夹不在数据文件夹之内，没有删除任何文件：%1").arg(profileDir(name));
  if (!removal.setAside.isEmpty())
    done.warnings << QStringLiteral("已删除的用户“%1”的文件夹中有文件无法删除，已改名保存，此后同名的用户不会用到它们：\n%2")
                         .arg(who, removal.setAside.join('\n'));
  if (!removal.left.isEmpty())
    done.warnings << QStringLiteral("已删除的用户“%1”的文件夹中有文件既无法删除也无法改名保存，同名的新用户会用到它们：\n%2")
                         .arg(who, removal.left.join('\n'));
  const QString kept = setAsideDeletedProfileFiles(name, false, list.asideNames(name));
  // A record that cannot be dropped now finds nothing left to do when it is met again.
  if (!list.endDeletion(name, false, &why)) qWarning("%s", qUtf8Printable(why));
  if (before) {
    const QString lead = QStringLiteral("上次删除用户“%1”没有做完，现在已经删完。").arg(who);
    done.notes << (kept.isEmpty() ? lead : lead + QStringLiteral("\n\n") + kept);
  } else if (!kept.isEmpty()) {
    done.notes << kept;
  }
  return done;
}

void append(ProfileChange& to, const ProfileChange& change) {
  to.warnings += change.warnings;
  to.notes += change.notes;
}
}  // namespace

ProfileChange makeProfile(ProfileList& list, const QString& name, const QString& storedPassword) {
  ProfileChange made;
  // A deletion of the name still under way is finished first: its files are not the new profile's.
  if (list.read() && list.deletionsUnderWay().contains(name)) append(made, finishDeletion(list, name, true));
  // What stands under the name is looked at before the list takes it, so that a run stopped after
  // the list's write leaves the new profile nothing that is not its own; nothing is moved for a
  // making the list refuses as it stands.
  bool recorded = false;
  QString why;
  if (list.read() && !list.nameTaken(name) && list.count() < ProfileList::kMaxProfiles && isUsableProfile(name)) {
    const QString database = findCaseInsensitive(profileDir(name), name + ".mdb");
    const QStringList asides = freeAsideNames(name);
    if (QFileInfo(database).isFile()) {
      made.notes << QStringLiteral("数据文件夹中已有文件夹 %1，其中有历史号码数据库 %2：新用户“%3”沿用这个文件夹中的文件，以及同名的历史号码文本和设置。")
                        .arg(profileDir(name), database, quotedName(name));
    } else if (asides.join(QString()).isEmpty()) {
      // Nothing stands under the name.
    } else if (!(recorded = list.recordMaking(name, asides, &why))) {
      made.warnings << QStringLiteral("新用户“%1”没有建立：%2").arg(quotedName(name), why);
      return made;
    } else if (const QString kept = setAsideDeletedProfileFiles(name, true, asides); !kept.isEmpty()) {
      made.notes << kept;
    }
  }
  made.slot = list.add(name, storedPassword, &why);
  if (!made.slot) {
    made.warnings << QStringLiteral("新用户“%1”没有建立：%2").arg(quotedName(name), why);
    // Where they went is told now: the record has nothing left to tell.
    QString unkept;
    if (recorded && !list.endMaking(name, &unkept)) qWarning("%s", qUtf8Printable(unkept));
    return made;
  }
  step(ProfileStep::MakingListed);
  // A folder that cannot be prepared now is repaired when the profile is entered.
  prepareProfileFolder(name);
  return made;
}

ProfileChange deleteProfile(ProfileList& list, int slot) {
  ProfileChange deleted;
  // Out of the list first, its deletion recorded in the same write: a profile the list keeps (its
  // write failed) keeps its files too, and a run stopped after it leaves a record the next start
  // finishes from.
  const QString name = list.name(slot);
  QString why;
  if (!list.removeRecordingDeletion(slot, freeAsideNames(name), &why)) {
    deleted.slot = int(list.names().indexOf(name)) + 1;
    deleted.warnings << QStringLiteral("用户“%1”没有删除：%2").arg(quotedName(name), why);
    return deleted;
  }
  step(ProfileStep::DeletionRecorded);
  return finishDeletion(list, name, false);
}

ProfileChange finishDeletionsUnderWay(ProfileList& list) {
  ProfileChange finished;
  if (!list.read()) return finished;
  // A making stopped after it set files aside: where they went, and whether the profile was made.
  for (const QString& name : list.makingsUnderWay()) {
    QStringList kept;
    for (const QString& aside : list.makingAsideNames(name))
      if (!aside.isEmpty() && standingAt(AT_FDCWD, QFile::encodeName(aside)).kind != Standing::Kind::Nothing)
        kept << QDir::toNativeSeparators(aside);
    // The list's write that adds the profile drops the record: the profile was not made.
    if (!kept.isEmpty())
      finished.notes << QStringLiteral("上次建立新用户“%1”没有做完，它没有建立。此前已有的名为“%1”的历史号码文本或设置不是新用户的，已改名保存为：\n%2")
                            .arg(quotedName(name), kept.join('\n'));
    QString why;
    if (!list.endMaking(name, &why)) qWarning("%s", qUtf8Printable(why));
  }
  const QStringList underWay = list.deletionsUnderWay();
  for (const QString& name : underWay) {
    // Listed again meanwhile (made anew): the folder is that profile's, and only the record goes.
    if (list.nameTaken(name)) {
      QString why;
      if (!list.endDeletion(name, false, &why)) qWarning("%s", qUtf8Printable(why));
      continue;
    }
    append(finished, finishDeletion(list, name, true));
  }
  return finished;
}

bool deleteProfileFiles(const QString& name, QString* error) {
  // The name comes back from the settings store, which can be edited by hand: never let it
  // reach outside the data folder.
  if (!isUsableProfile(name)) {
    if (error) *error = QStringLiteral("用户文件夹不在数据文件夹之内，没有删除任何文件：%1").arg(profileDir(name));
    return false;
  }
  const Removal removal = removeFolderFiles(name);
  const QStringList faults = QStringList(removal.databaseKept) + removal.setAside + removal.left;
  for (const QString& fault : faults)
    if (!fault.isEmpty()) {
      if (error) *error = fault;
      return false;
    }
  return true;
}

}  // namespace velmora
