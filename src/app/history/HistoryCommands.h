#pragma once
#include "app/Prompter.h"
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "app/history/HistoryStore.h"

namespace velmora {

class AppSettings;

class Session;

// The history commands of the main window, with their questions and messages. The windows only
// collect input and show the result.
namespace history {

namespace texts {
inline const QString kEntryTitle = QStringLiteral("输入错误!!!");
inline const QString kEntryIncomplete = QStringLiteral(
    "若需输入个位数,请在前面加0(例如:欲输入'4',结果成为'_4'或'4_'错误,应为'04').请点'放弃输入'按钮重新进行输入!");
inline const QString kEntryRange = QStringLiteral(
    "输入历史号的大小务必在当地的选号范围之内,请点'放弃输入'按钮重新进行输入!若需输入个位数,请在前面加0(例如:欲输入'4',"
    "结果成为'_4'或'4_'错误,应为'04').");
inline const QString kEntryRepeat = QStringLiteral(
    "输入历史号务必不能重复,请点'放弃输入'按钮重新进行输入!若需输入个位数,请在前面加0(例如:欲输入'4',结果成为'_4'或'4_'错误,"
    "应为'04').");
inline const QString kEditOrder =
    QStringLiteral("输入历史号的大小务必在当地的选号范围之内,并且按照由小到大的顺序排列.");
inline const QString kEditIssue = QStringLiteral("期号必须是7位数字(例如2002001).");
inline const QString kReadTitle = QStringLiteral("读入历史");
inline const QString kWholeReadQuestion = QStringLiteral(
    "确实要读入历史号码吗？读入后将覆盖原来所输入/读入的历史号，以新的历史号码文件灌装进入作为本用户的历史纪录！点击'确认'读入,"
    "点击'取消'放弃该操作。确要读入请保证安装目录下存在历史号码的文本文件文件。读取时可能要花费一段时间,请耐心等候！");
inline const QString kAppendReadQuestion = QStringLiteral(
    "确实要读入追加历史号码吗？读入时只需要检索历史号码文本中没有灌装如电脑的部分，已灌装期号之前部分将不读取，"
    "读取部分将追加到原来所输入/读入的历史号后面！点击'确认'读入,点击'取消'放弃该操作。确要读入请保证安装目录下存在历史号码的"
    "文本文件文件。读取时可能要花费一段时间,请耐心等候！");
inline const QString kNoNewerDraw =
    QStringLiteral("文本中没有比已有的最新一期（%1）更新的历史号码，历史号码没有改动。");
inline const QString kNoDrawInText = QStringLiteral("文本中没有找到历史号码，历史号码没有改动。");
inline const QString kClearQuestion = QStringLiteral("确实要清空吗,确认后将清空该种彩票的历史数据.");
inline const QString kClearTitle = QStringLiteral("清空确认");
inline const QString kDeleteQuestion = QStringLiteral("确实要删除最后一期历史号码吗?");
inline const QString kDeleteTitle = QStringLiteral("删除确认");
inline const QString kStoreFailedTitle = QStringLiteral("数据库错误");
inline const QString kEditTitle = QStringLiteral("编辑历史");
inline const QString kEditMissingTitle = QStringLiteral("编辑出错！");
inline const QString kEditMissing = QStringLiteral(
    "您目前还没有生成历史号码文本，只有“读取历史”找到您当地的历史开奖号码并读入软件之后才能将该历史号码作为您的默认历史号码！"
    "是否读取当地历史号码？");
inline const QString kEditNoProgram = QStringLiteral(
    "没有找到可以打开该文本的程序。请用文本编辑器手工打开文件：“%1”");
inline const QString kUpdateTitle = QStringLiteral("历史更新");
inline const QString kTextDownloadQuestion = QStringLiteral(
    "您将可以从我们网站直接下载最新的全国各地历史号码数据文件（可以用文本编辑器手工编辑），可能需要花费一段时间！");
inline const QString kTextDownloaded = QStringLiteral(
    "您已经成功下载所需要的历史号码文本文件，是否将该文件读取到软件中生成相应历史号码数据库？读取后软件的历史号码将采用刚刚下载的"
    "历史号码文本。");
inline const QString kDbDownloadQuestion =
    QStringLiteral("您将可以从我们网站直接下载最新的全国各地历史号码，可能需要花费一段时间！");
inline const QString kDownloadFailed = QStringLiteral(
    "操作失败，可能您的计算机未能连上internet或者服务站点下载繁忙，或者计算机读写出错。");
inline const QString kNoService = QStringLiteral("历史号码下载服务尚未设置,无法下载.");
}  // namespace texts

// What the download commands say while no service is set: that, and where to set it.
QString noServiceMessage();

// Long steps show the prompter's busy pointer; no question is asked while it shows.

// Manual entry. `boxes` are the five boxes as shown, "_" for a position not yet typed.
// Shows the entry messages; appends the draw when all ten positions are filled and valid.
enum class EntryOutcome { Waiting, Refused, Appended, Failed };
EntryOutcome manualEntry(Prompter& prompter, Session& s, const std::array<QString, 5>& boxes);

// The reads of a history text file; false when nothing was read.
bool wholeRead(Prompter& prompter, Session& s);
bool appendRead(Prompter& prompter, Session& s);

// Deleting the newest draw (asks first) and clearing the history (asks first).
bool deleteLast(Prompter& prompter, Session& s);
bool clearAll(Prompter& prompter, Session& s);

// The grid edit of draw `row`: column 1 is the issue, 2..6 the numbers. Shows the message of a
// refused value.
EditResult commitCellEdit(Prompter& prompter, Session& s, int row, int column, const QString& text);

// The downloads. `pickGame` shows the game list and returns the picked index, or -1.
using GamePicker = std::function<int()>;
bool downloadText(Prompter& prompter, const AppSettings& settings, Session& s, const GamePicker& pickGame);
// On success the profile's N may have changed (`s.intBitnum()`, setting "Initial"/"Bitnum").
bool downloadDatabase(Prompter& prompter, AppSettings& settings, Session& s, const GamePicker& pickGame);

}  // namespace history
}  // namespace velmora
