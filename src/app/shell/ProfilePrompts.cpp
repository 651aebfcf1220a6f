#include "app/shell/ProfilePrompts.h"

#include "app/AppTitle.h"
#include "app/Prompter.h"
#include "engine/shell/PasswordHash.h"
#include "app/shell/ProfileStore.h"
#include "app/shell/ShellTexts.h"

namespace velmora {

std::optional<ProfileAnswer> askProfileNameAndPassword(Prompter& prompter, const ProfileList& list, const QString& defaultName,
                                                       int ownSlot) {
  ProfileAnswer answer;
  // A refused name is offered again as typed, so the player only has to mend it.
  QString offered = defaultName;
  for (;;) {
    answer.name = prompter.input(
        QStringLiteral("请输入用户名和彩票标示(比如:张三[楚天风采22选5])："), QStringLiteral("用户名输入"), offered);
    if (answer.name.isEmpty()) return std::nullopt;
    offered = answer.name;
    if (!isUsableFolderName(answer.name)) {
      say(prompter, QStringLiteral("用户名将用作文件夹名称，不能含有 \\ / : * ? \" < > | 等字符，首尾不能是空格，"
                         "不能以点结尾，不能是 . 或 ..，也不能与程序自用的文件夹或文件同名，请换用其他的名字"),
          QStringLiteral("用户名输入"), MsgIcon::Warning);
      continue;
    }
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
    if (first != second) {
      say(prompter, shell::kPasswordsDiffer, appTitle(), MsgIcon::None);
      continue;
    }
    answer.storedPassword = passwords::makeStored(first);
    return answer;
  }
}

}  // namespace velmora
