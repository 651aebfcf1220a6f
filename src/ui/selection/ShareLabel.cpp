#include "ui/selection/ShareLabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace velmora {

FitLabel::FitLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Thirty columns share the window's width; a narrow column shrinks the text, not the window.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

int FitLabel::room() const {
  // A pixel kept free on either side, so that neighbouring columns' texts never run together.
  return contentsRect().width() - 2 * kSideGap;
}

QFont FitLabel::shownFont() const {
  const QString text = fittedText();
  const int needed = fontMetrics().horizontalAdvance(text);
  // Within the free pixels at the sides while a readable size fits there; in a column too narrow
  // for that, in the whole column.
  QFont f = font();
  for (const int room : {fitRoom(), fitRoom() + 2 * kSideGap}) {
    if (room <= 0) return font();
    if (needed <= room) return font();
    f = font();
    // Shrunk in steps until it fits, down to a size that can still be read.
    for (qreal size = f.pointSizeF() * room / needed; size >= 4.0; size -= 0.25) {
      f.setPointSizeF(size);
      if (QFontMetrics(f).horizontalAdvance(text) <= room) return f;
    }
  }
  return f;
}

void FitLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(shownFont());
  style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}

ShareLabel::ShareLabel(QWidget* parent) : FitLabel(QString(), parent) {}

QString ShareLabel::rounded(const QString& share, int decimals) {
  bool number = false;
  const double value = share.toDouble(&number);
  if (!number) return share;
  QString s = QString::number(value, 'f', decimals);
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString ShareLabel::shownText() const {
  const QString full = text();
  if (full.isEmpty()) return full;
  // With its unit: a bare figure under the bar's number would read as a second number.
  const QString unit = QStringLiteral("%");
  const int room = fitRoom();
  const QFontMetrics fm = fontMetrics();
  if (fm.horizontalAdvance(full + unit) <= room) return full + unit;
  for (int decimals = 2; decimals >= 1; --decimals) {
    const QString s = rounded(full, decimals) + unit;
    if (fm.horizontalAdvance(s) <= room) return s;
  }
  return rounded(full, 0) + unit;
}

void ShareLabel::setShare(const QString& share) {
  setText(share);
  describe();
}

void ShareLabel::describe() {
  const QString shown = shownText();
  if (accessibleDescription() != shown) setAccessibleDescription(shown);
}

QString ShareLabel::fittedText() const {
  // Two whole digits: a share is at most 20 %, one ball among five.
  const QString twoDigits = QStringLiteral("00%");
  const QString shown = shownText();
  return fontMetrics().horizontalAdvance(shown) > fontMetrics().horizontalAdvance(twoDigits) ? shown : twoDigits;
}

int ShareLabel::fitRoom() const {
  int narrowest = room();
  if (QWidget* parent = parentWidget())
    for (const ShareLabel* share : parent->findChildren<ShareLabel*>(Qt::FindDirectChildrenOnly))
      if (share->isVisible()) narrowest = std::min(narrowest, share->room());
  return narrowest;
}

void ShareLabel::resizeEvent(QResizeEvent* event) {
  FitLabel::resizeEvent(event);
  // The narrowest column decides for them all.
  if (QWidget* parent = parentWidget())
    for (ShareLabel* share : parent->findChildren<ShareLabel*>(Qt::FindDirectChildrenOnly)) share->describe();
}

QSize ShareLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  return QSize(fontMetrics().horizontalAdvance(QStringLiteral("00")) + m.left() + m.right(),
               fontMetrics().height() + m.top() + m.bottom());
}

QSize ShareLabel::minimumSizeHint() const { return sizeHint(); }

}  // namespace velmora
