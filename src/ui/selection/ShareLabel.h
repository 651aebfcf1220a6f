#pragma once
#include <QLabel>

namespace velmora {

// A one-line caption under a narrow column: it paints its text centred, in a smaller font when
// the column is too narrow for it, so a digit is never cut.
class FitLabel : public QLabel {
  Q_OBJECT
 public:
  explicit FitLabel(const QString& text, QWidget* parent = nullptr);

  // What the label paints at its present width, and in which font.
  virtual QString shownText() const { return text(); }
  QFont shownFont() const;
  // The width the text may take: the column less a free pixel on either side.
  int room() const;
  static constexpr int kSideGap = 1;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The share of a number under its bar. Its text is the whole figure (up to fifteen significant
// digits), as an accessibility tool reads it and the tooltip shows it; it paints the figure
// rounded to as many decimals (two at most) as its column holds, with its unit "%".
class ShareLabel : public FitLabel {
  Q_OBJECT
 public:
  explicit ShareLabel(QWidget* parent = nullptr);

  QString shownText() const override;
  // `share` rounded to `decimals`, without trailing zeros; a text that is no number stays as it is.
  static QString rounded(const QString& share, int decimals);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

}  // namespace velmora
