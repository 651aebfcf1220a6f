#pragma once
#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace velmora::test {

inline bool isNumberText(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]*)?$"));
  return number.match(text).hasMatch();
}

// The numbers that the columns of `view` are too narrow to show whole, as "row,column: text"
// (header lines as "header,column"): the style keeps a margin either side of a cell's text and
// cuts what does not fit in the cell's rectangle. `rows` limits the rows looked at (all by default).
inline QStringList cutNumbers(QTableView* view, int rows = -1) {
  QStringList cut;
  QAbstractItemModel* m = view->model();
  const int cellMargins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  const QHeaderView* header = view->horizontalHeader();
  const int headerMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int c = 0; c < m->columnCount(); ++c) {
    if (view->isColumnHidden(c)) continue;
    const int width = view->columnWidth(c);
    const QVariant headerFont = m->headerData(c, Qt::Horizontal, Qt::FontRole);
    const QFontMetrics head(headerFont.isValid() ? headerFont.value<QFont>() : header->font());
    for (const QString& line : m->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n')))
      if (isNumberText(line) && head.horizontalAdvance(line) + headerMargins > width)
        cut << QStringLiteral("header,%1: %2").arg(c).arg(line);
    for (int r = 0; r < (rows < 0 ? m->rowCount() : std::min(rows, m->rowCount())); ++r) {
      const QModelIndex i = m->index(r, c);
      const QString text = i.data(Qt::DisplayRole).toString();
      if (!isNumberText(text)) continue;
      const QVariant font = i.data(Qt::FontRole);
      const QFontMetrics body(font.isValid() ? font.value<QFont>() : view->font());
      // A cell is drawn in its visual rectangle: the column less the grid line.
      if (body.horizontalAdvance(text) + cellMargins > view->visualRect(i).width())
        cut << QStringLiteral("%1,%2: %3").arg(r).arg(c).arg(text);
    }
  }
  return cut;
}

// The columns of `view` that are not in sight whole without scrolling sideways, or whose heading
// is cut, as "column heading: what is wrong".
inline QStringList columnsOutOfSight(QTableView* view) {
  QStringList out;
  QAbstractItemModel* m = view->model();
  const QHeaderView* header = view->horizontalHeader();
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int c = 0; c < m->columnCount(); ++c) {
    if (view->isColumnHidden(c)) continue;
    const QString heading = m->headerData(c, Qt::Horizontal).toString();
    const int end = header->sectionPosition(c) + header->sectionSize(c);
    if (end > view->viewport()->width())
      out << QStringLiteral("%1 %2: ends at %3 of %4").arg(c).arg(heading).arg(end).arg(view->viewport()->width());
    else if (header->fontMetrics().horizontalAdvance(heading) + margins > header->sectionSize(c))
      out << QStringLiteral("%1 %2: heading cut at %3").arg(c).arg(heading).arg(header->sectionSize(c));
  }
  return out;
}

// The tip the player sees when resting the mouse on cell `index` of `view` (scrolled into view).
inline QString tipOfCell(QTableView* view, const QModelIndex& index) {
  view->scrollTo(index);
  const QPoint at = view->visualRect(index).center();
  QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  QToolTip::hideText();
  QCoreApplication::sendEvent(view->viewport(), &help);
  const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
  QToolTip::hideText();
  return tip;
}

}  // namespace velmora::test
