#pragma once
#include <QString>

#include "app/repair/ProfileRepair.h"

namespace velmora::shell {

inline const QString kNameTaken = QStringLiteral("此用户名已经被注册，请换用其他的名字");
inline const QString kProfileLimit = QStringLiteral("用户数已达到上限1023个，请先删除不再使用的用户。");
inline const QString kPasswordsDiffer = QStringLiteral("您两次设置的密码不同，请确认后再次输入");
// The fatal message's first sentence, and the whole of it where deleting the profile is the remedy.
inline const QString kDbFatalStart = QStringLiteral("数据库读写错误,程序即将退出!");
inline const QString kDbFatal = kDbFatalStart + QStringLiteral("请您删除该用户名,然后新建用户进入.");
inline const QString& kDbFatalTitle = repair::kDamagedTitle;
inline const QString kSecondCopy = QStringLiteral("此程序已经执行,无法重复执行本程序,否则严重影响本程序执行速度!");

}  // namespace velmora::shell
