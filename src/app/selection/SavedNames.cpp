/*
 * Keeps an in-memory copy of the names in one of two databases, chosen by kind, and deletes or
 * renames single rows there. Callers pass a row's position in the list last read, which is turned
 * into the stored key before the write. After an attempted write the list is read again, so
 * earlier positions may then point to other rows.
 */
#include "app/selection/SavedNames.h"

#include <QDateTime>
#include <exception>

#include "app/Prompter.h"
#include "app/Session.h"
#include "app/StoreWrite.h"
#include "domain/OutsideText.h"
#include "domain/VbRules.h"
#include "store/Database.h"

namespace velmora {

SavedNames::SavedNames(Kind kind, Session& session, Prompter& prompter, QString title)
    : kind_(kind), session_(session), prompter_(prompter), title_(std::move(title)) {}

Database* SavedNames::database() const {
  return kind_ == Kind::SavedSelections ? session_.dbSave() : session_.dbFilnum();
}

void SavedNames::reload() {
  rows_.clear();
  header_.clear();
  Database* db = database();
  try {
    // A missing database is not reported here: the list stays empty and a default heading is used.
    if (db) {
      NamedRowStore store(*db, kind_);
      header_ = store.header();
      rows_ = store.rows();
    }
  } catch (const DbError& e) {
    rows_.clear();
    say(prompter_, QStringLiteral("无法读取保存的名单：") + dbErrorMessage(e, *db), title_, MsgIcon::Warning);
  }
  if (header_.isEmpty()) header_ = kind_ == Kind::SavedSelections ? QStringList{QStringLiteral("选号保存名")} : QStringList{"Name"};
  // The settings table names its one column in English; the player reads a Chinese heading.
  if (kind_ == Kind::FilterSettings) header_ = QStringList{QStringLiteral("过滤设置名")};
}

bool SavedNames::remove(int row) {
  Database* db = database();
  if (row < 0 || row >= int(rows_.size()) || !db) return false;
  if (!confirmLoss(prompter_, QStringLiteral("确实要删除“%1”吗？").arg(quotedOutside(rows_[size_t(row)].name)), QStringLiteral("删除确认")))
    return false;
  try {
    runOnStore(*db, [kind = kind_, key = rows_[size_t(row)].key](Database& store) { NamedRowStore(store, kind).remove(key); },
               &prompter_, title_);
  } catch (const DbError& e) {
    say(prompter_, QStringLiteral("删除失败：") + dbErrorMessage(e, *db), title_, MsgIcon::Warning);
  }
  // Runs after a failed delete too, so a true result does not mean that the row is gone.
  reload();
  return true;
}

bool SavedNames::rename(int row) {
  Database* db = database();
  if (row < 0 || row >= int(rows_.size()) || !db) return false;
  // One reading serves both date and time, so the suggested name cannot mix two moments around
  // midnight.
  const QDateTime now = QDateTime::currentDateTime();
  const QString name =
      prompter_.input(QStringLiteral("请输入本次修改的选号名字："), QStringLiteral("选号名字修改"),
                      QStringLiteral("选号名字修改于") + dateStamp(now.date()) + timeStamp(now.time()));
  // A name of blanks counts as empty, but an accepted name is passed on untrimmed.
  if (name.trimmed().isEmpty()) return false;
  try {
    runOnStore(
        *db, [kind = kind_, key = rows_[size_t(row)].key, name](Database& store) { NamedRowStore(store, kind).rename(key, name); },
        &prompter_, title_);
  } catch (const DbError& e) {
    say(prompter_, QStringLiteral("改名失败：") + dbErrorMessage(e, *db), title_, MsgIcon::Warning);
  }
  reload();
  return true;
}

}  // namespace velmora
