#include "engine/filter/PrintList.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <functional>

#include "domain/VbRules.h"

namespace velmora {

namespace {

// Header, the entries grouped `perLine` to a printed line (the last line takes what is left), time line.
QStringList printLines(qsizetype count, int perLine, qint64 issue, const QDateTime& when,
                       const std::function<QString(qsizetype)>& entryBody) {
  const int digits = int(QString::number(count).size());
  const qsizetype step = std::max(perLine, 1);
  QStringList lines = {QStringLiteral("购买期数:%1").arg(issue)};
  QString line;
  for (qsizetype k = 1; k <= count; ++k) {
    line += QStringLiteral("<%1>").arg(k, digits, 10, QChar('0')) + entryBody(k - 1);
    if (k % step == 0 || k == count) {
      lines << line;
      line.clear();
    }
  }
  lines << printTimeLine(when);
  return lines;
}

}  // namespace

QStringList comboPrintLines(const TicketList& rows, int perLine, qint64 issue, const QDateTime& when,
                            const QStringList& marks) {
  return printLines(qsizetype(rows.size()), perLine, issue, when, [&rows, &marks](qsizetype i) {
    const quint8* numbers = rows.row(std::size_t(i));
    QString body;
    for (int k = 0; k < rows.width; ++k) body += (k ? QStringLiteral(" ") : QString()) + twoDigits(numbers[k]);
    const QString mark = marks.value(i);
    if (!mark.isEmpty()) body += QLatin1Char(' ') + mark;
    return body + QStringLiteral("    ");
  });
}

QString filteredMark(const QString& reason) {
  return reason.isEmpty() ? QStringLiteral("[已过滤]") : QStringLiteral("[已过滤:%1]").arg(reason);
}

QStringList rotePrintLines(const QStringList& roteLines, int lineCount, int perLine, qint64 issue,
                           const QDateTime& when) {
  const qsizetype n = std::clamp<qsizetype>(lineCount, 0, roteLines.size());
  return printLines(n, perLine, issue, when, [&roteLines](qsizetype i) { return roteLines[i] + QStringLiteral("  "); });
}

QStringList printedDocumentLines(const QStringList& fileLines) {
  if (fileLines.size() < 2) return fileLines;
  QStringList out = {fileLines.last(), fileLines.first(), QString()};
  out += fileLines.mid(1, fileLines.size() - 2);
  return out;
}

QString printTimeLine(const QDateTime& when) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  return QStringLiteral("打印时间:") + chinese.toString(when.date(), QLocale::ShortFormat) + ' ' +
         chinese.toString(when.time(), QStringLiteral("H:mm:ss"));
}

QString printTextPath(const QString& profileFolder) { return QDir(profileFolder).filePath(QStringLiteral("Print.txt")); }

}  // namespace velmora
