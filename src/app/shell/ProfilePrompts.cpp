/*
 * Asks for a profile's name and then its password, in two loops that each repeat until the answer
 * is accepted. The name must pass the folder rules before it is looked up in the list. Nothing is
 * stored here: the caller gets both values back and has to write them.
 */
#include "app/shell/ProfilePrompts.h"

#include "app/AppTitle.h"
#include "app/Prompter.h"
#include "engine/shell/PasswordHash.h"
#include "app/shell/ProfileStore.h"
#include "app/shell/ShellTexts.h"

namespace velmora {

namespace {

// Why a typed name is refused, naming the one rule it breaks.
QString nameRefusal(FolderNameFault fault) {
  const QString lead = QStringLiteral("用户名将用作文件夹名称，");
  switch (fault) {
    case FolderNameFault::None: return {};
    case FolderNameFault::Empty: return lead + QStringLiteral("不能为空");
    case FolderNameFault::TooLong:
      // The limit shown is the constant that folderNameFault checks against, so the two cannot
      // drift apart.
      return lead + QStringLiteral("最多只能有 %1 个字符，请换用短一些的名字").arg(kMaxProfileNameLength);
    case FolderNameFault::Dots:
      return lead + QStringLiteral("不能以点开头或结尾（也不能是 . 或 ..），请换用其他的名字");
    case FolderNameFault::BlankEnds: return lead + QStringLiteral("首尾不能是空格，请换用其他的名字");
    case FolderNameFault::Forbidden:
      return lead + QStringLiteral("不能含有 \\ / : * ? \" < > | 等字符，请换用其他的名字");
    case FolderNameFault::Reserved:
      return lead + QStringLiteral("不能与程序自用的文件夹或文件同名，请换用其他的名字");
  }
  return {};
}

}  // namespace

std::optional<ProfileAnswer> askProfileNameAndPassword(Prompter& prompter, const ProfileList& list, const QString& defaultName,
                                                       int ownSlot) {
  ProfileAnswer answer;
  // A refused name is offered again as typed, so the player only has to mend it.
  QString offered = defaultName;
  for (;;) {
    answer.name = prompter.input(
        QStringLiteral("请输入用户名和彩票标示(比如:张三[楚天风采22选5])："), QStringLiteral("用户名输入"), offered);
    // Tested before the folder rules, so an empty name leaves the dialogue instead of being
    // refused and asked again.
    if (answer.name.isEmpty()) return std::nullopt;
    offered = answer.name;
    if (const FolderNameFault fault = folderNameFault(answer.name); fault != FolderNameFault::None) {
      say(prompter, nameRefusal(fault), QStringLiteral("用户名输入"), MsgIcon::Warning);
      continue;
    }
    // The comparison ignores case but skips `ownSlot`: with 3, slot 3 may go from "Abc" to "ABC".
    // Slots count from 1, so 0 skips none.
    if (list.nameTaken(answer.name, ownSlot)) {
      say(prompter, shell::kNameTaken, appTitle(), MsgIcon::None);
      continue;
    }
    break;
  }
  for (;;) {
    const QString first = prompter.input(QStringLiteral("请输入用户密码(如果不需要密码则不输入)："),
                                                    QStringLiteral("用户密码设置"), QString(), true);
    const QString second = prompter.input(QStringLiteral("请再次输入用户密码(如果不需要密码则不输入)："),
                                                     QStringLiteral("用户密码设置"), QString(), true);
    // The typed texts are compared, since salted hashes of equal passwords can differ. Two empty
    // entries match and mean no password.
    if (first != second) {
      say(prompter, shell::kPasswordsDiffer, appTitle(), MsgIcon::None);
      continue;
    }
    answer.storedPassword = passwords::makeStored(first);
    return answer;
  }
}

}  // namespace velmora
