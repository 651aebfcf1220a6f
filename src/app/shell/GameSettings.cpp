/*
 * Applies changes of a profile's game settings to the session and stores them under the user's
 * name. The two that change the rules then bring the stored statistics in step, which needs the
 * session to hold the new rule already.
 */
#include "app/shell/GameSettings.h"

#include <QStringList>
#include <algorithm>

#include "app/Prompter.h"
#include "app/Session.h"
#include "app/AppSettings.h"
#include "app/history/StoredStatistics.h"
#include "domain/VbRules.h"

namespace velmora::game {

std::optional<int> parsePrintSetting(const QString& answer) {
  // Unparsable answers and numbers below 1 both end as nullopt, so "0" is refused like text.
  const auto v = parseInt16(answer);
  if (!v || *v < 1) return std::nullopt;
  return *v;
}

void setPoolSize(AppSettings& settings, Session& s, int n, Prompter* prompter) {
  const int before = s.intBitnum();
  s.setPoolSize(std::clamp(n, 10, 30));
  // Reads N back from the session, so the clamped value is stored: a request for 40 is kept as 30.
  settings.setPoolSize(s.strUser(), s.intBitnum());
  keepStoredStatisticsInStep(s);
  // An unchanged N gives no message, even if draws exceed it.
  if (!prompter || s.intBitnum() == before) return;
  if (const QString above = drawsAboveN(s); !above.isEmpty())
    say(*prompter, QStringLiteral("号码范围已改为 %1选5。").arg(s.intBitnum()) + above, kPoolSizeTitle);
}

QString drawsAboveN(const Session& s) {
  constexpr int kListed = 5;
  const FigHistory& h = s.fig();
  const int n = s.intBitnum();
  int count = 0, largest = 0;
  QStringList issues;
  for (int r = 1; r <= h.intFigCount; ++r) {
    // Element 0 is the issue, not a drawn number, so the maximum starts at element 1.
    const int most = *std::max_element(h.lngFig[r].begin() + 1, h.lngFig[r].end());
    if (most <= n) continue;
    largest = std::max(largest, most);
    // Counting goes on past the listed five: with seven such draws, the text says 7, names five
    // issues and adds "等".
    if (++count <= kListed) issues << QString::number(h.lngFig[r][0]);
  }
  if (count == 0) return {};
  // How the history's writers and the statistics treat them: the stored draws never change with
  // the rule, and every statistic is worked out from the numbers as they were drawn.
  return QStringLiteral("本用户的历史号码中有 %1 期含有大于 %2 的号码（最大是 %3）：第 %4 期%5。"
                        "这些历史号码照原样保存，在历史号码表中照样显示；各项统计（和值、奇偶、大小、区间、遗漏、"
                        "出现次数和概率等）按它们原来的号码计算，大于 %2 的号码也计算在内；选号只在 1 到 %2 之间。")
      .arg(count)
      .arg(n)
      .arg(largest)
      .arg(issues.join(QStringLiteral("、")))
      .arg(count > kListed ? QStringLiteral("等") : QString());
}

void toggleSpecialNumber(AppSettings& settings, Session& s) {
  s.setSpecialNumber(!s.blnEspeSL());
  settings.setSpecialNumber(s.strUser(), s.blnEspeSL());
  keepStoredStatisticsInStep(s);
}

void setDayin(AppSettings& settings, Session& s, int dayin) {
  s.setDayin(dayin);
  settings.setPrintPerPage(s.strUser(), dayin);
}

}  // namespace velmora::game
