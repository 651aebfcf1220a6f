#pragma once
#include <QLabel>

namespace velmora {

// A one-line caption under a narrow column: it paints its text centred, in a smaller font when
// the column is too narrow for it, so a digit is never cut.
class FitLabel : public QLabel {
  Q_OBJECT
  // What it paints, which a test compares with what a screen reader hears.
  Q_PROPERTY(QString shownText READ shownText)
  Q_PROPERTY(QFont shownFont READ shownFont)
 public:
  explicit FitLabel(const QString& text, QWidget* parent = nullptr);

  // What the label paints at its present width, and in which font.
  virtual QString shownText() const { return text(); }
  QFont shownFont() const;
  // The width the text may take: the column less a free pixel on either side.
  int room() const;
  static constexpr int kSideGap = 1;

 protected:
  // The text the font is fitted to, and the width it is fitted in.
  virtual QString fittedText() const { return shownText(); }
  virtual int fitRoom() const { return room(); }
  void paintEvent(QPaintEvent* event) override;
};

// The share of a number under its bar. Its text is the whole figure (up to fifteen significant
// digits), as the tooltip shows it; it paints the figure rounded to as many decimals (two at most)
// as its column holds, with its unit "%", and tells a screen reader what it paints. The shares
// beside it (its siblings) are painted alike: in one size, that in which two whole digits fit the
// narrowest of their columns, and rounded for that column.
class ShareLabel : public FitLabel {
  Q_OBJECT
 public:
  explicit ShareLabel(QWidget* parent = nullptr);

  QString shownText() const override;
  // `share` rounded to `decimals`, without trailing zeros; a text that is no number stays as it is.
  static QString rounded(const QString& share, int decimals);
  // Shows `share` (the whole figure) and tells what it paints as its accessible description.
  void setShare(const QString& share);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  QString fittedText() const override;
  int fitRoom() const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void describe();
};

}  // namespace velmora
