#include "engine/generation/SixRotation.h"

#include "domain/VbRules.h"

namespace velmora {

QStringList rotationLines(const TicketList& groups) {
  QStringList out;
  out.reserve(qsizetype(groups.size()));
  for (std::size_t r = 0; r < groups.size(); ++r) {
    const quint8* numbers = groups.row(r);
    QString line;
    for (int k = 0; k < groups.width; ++k) line += QLatin1Char(' ') + twoDigits(numbers[k]);
    out << line;
  }
  return out;
}

QString rotationCost(qsizetype lineCount) { return QString::number(lineCount * kSixGroupPrice) + QStringLiteral("圆"); }

int rotationGridRows(qsizetype lineCount) {
  return lineCount <= 0 ? 1 : int((lineCount - 1) / kRotationLinesPerRow + 1);
}

QStringList directPrintLines(const QStringList& lines) {
  const qsizetype count = lines.size();
  const int digits = int(QString::number(count).size());
  QStringList out;
  QString pending;
  // Entries run on past the last line until the printed line holds five; a printed line that
  // would hold only such empty entries never comes.
  for (qsizetype i = 1; i <= count + kRotationLinesPerRow - 1; ++i) {
    const QString text = i <= count ? lines[i - 1] : QString();
    pending += QStringLiteral("<%1>").arg(i, digits, 10, QChar('0')) + text + QStringLiteral("  ");
    if (i % kRotationLinesPerRow == 0) {
      out << pending;
      pending.clear();
    }
  }
  return out;
}

}  // namespace velmora
