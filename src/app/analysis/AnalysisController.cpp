#include "app/analysis/AnalysisController.h"

#include <cmath>
#include <limits>

#include "app/Prompter.h"

namespace velmora::analysis {

namespace {
const QString kLookUpTitle = QStringLiteral("历史次数检索");
const QString kInputError = QStringLiteral("输入错误");

// A typed answer as a number: blanks around it allowed; "inf" and "nan" are no numbers.
std::optional<double> numberOf(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Whether a typed answer is a number too large for a double (toDouble gives an infinity for it).
bool tooLargeANumber(const QString& text) {
  bool ok = false;
  return std::isinf(text.trimmed().toDouble(&ok)) && !ok;
}

// The most draws a recount can be asked for: a count of draws is a 32-bit number.
constexpr double kMostRecountDraws = std::numeric_limits<qint32>::max();
}  // namespace

AnalysisController::AnalysisController(HistoryCopy history, const SelectionState& selection, Prompter& prompter)
    : sheet_(std::move(history), selection), prompter_(prompter) {}

std::optional<int> AnalysisController::lookUp(int row) {
  if (row == sheet_.omissionRow()) {
    if (omissionsAsOfIssue()) return sheet_.omissionRow();
  } else if (recount()) {
    return sheet_.countRow();
  }
  return std::nullopt;
}

bool AnalysisController::recount() {
  const int d = sheet_.history().count;
  for (;;) {
    const QString answer = prompter_.input(
        QStringLiteral("检索指定历史阶段各位上的各个号码出现的次数。请输入过滤检索历史号码的期数，所填数字表示最近前若干期，缺省将检索所有期。检索后的统计值将作为本表格的“出现次数”统计项的相应项目。"),
        kLookUpTitle, QString::number(d));
    if (answer.trimmed().isEmpty()) return false;
    const std::optional<double> s = numberOf(answer);
    if (tooLargeANumber(answer) || (s && *s > kMostRecountDraws)) {
      say(prompter_, QStringLiteral("期数超出范围，请输入0~%1之间的数字").arg(qint32(kMostRecountDraws)), kInputError);
      continue;
    }
    if (!s) {
      say(prompter_, QStringLiteral("请输入数字"), kInputError);
      continue;
    }
    if (*s < 0) {
      say(prompter_, QStringLiteral("请输入一个正数"), kInputError);
      continue;
    }
    sheet_.recount(*s);
    return true;
  }
}

bool AnalysisController::omissionsAsOfIssue() {
  const int d = sheet_.history().count;
  for (;;) {
    const QString answer =
        prompter_.input(QStringLiteral("检索指定历史期号的遗漏期数。请输入过滤检索历史期号。"), kLookUpTitle, QString::number(d));
    if (answer.trimmed().isEmpty() || answer.trimmed() == QLatin1String("0")) return false;
    // No issue number is that large: the row stays as it was, as for any issue no draw has.
    const bool huge = tooLargeANumber(answer), negative = answer.trimmed().startsWith(QLatin1Char('-'));
    if (huge && !negative) return false;
    const std::optional<double> issue = numberOf(answer);
    if (!issue || *issue < 0) {
      const QString text = !issue && !huge ? QStringLiteral("请输入数字") : QStringLiteral("请输入一个正数");
      if (prompter_.message(text, kInputError, MsgIcon::Information, MsgButtons::OkCancel) == MsgAnswer::Cancel) return false;
      continue;
    }
    // An issue no draw has leaves the row as it was; issues are whole numbers of at most ten digits.
    const double whole = std::nearbyint(*issue);
    return whole <= double(std::numeric_limits<qint32>::max()) && sheet_.showOmissionsAsOf(qint64(whole));
  }
}

}  // namespace velmora::analysis
