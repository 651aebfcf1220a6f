#pragma once
#include "app/Prompter.h"
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>

#include "engine/shell/Fortune.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace velmora {

class AppSettings;
class PictureBox;

// The birthday fortune tool.
class FrmYunshi : public QWidget {
  Q_OBJECT
 public:
  FrmYunshi(Prompter& prompter, AppSettings& settings, QWidget* parent = nullptr);

  void DrawYunshi(float w28, float w23, float w33);
  int buyerType() const { return intBuyerType_; }
  const FortuneCurves& curves() const { return curves_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Prompter& prompter_;
  AppSettings& settings_;
  void chooseType(int type);
  void drawGrid();
  void setDateAxis(const QDate& first);
  static QDate parseDate(const QString& text);

  int intBuyerType_ = 4;
  std::array<float, 3> sngWeight_{};
  QDate dtBirth_;
  FortuneCurves curves_;
  QLineEdit *Text1_, *Text2_, *Text3_, *Text4_;
  QLabel *Label3_, *Label4_, *Label5_;
  std::array<QLabel*, 13> dateAxis_{};
  std::array<QRadioButton*, 5> options_{};
  std::array<PictureBox*, 3> Picture1_{};
  PictureBox* Picture2_;
  QPointer<QWidget> splash_;  // the about box of the tool, one at a time
};

// The fortune tool's own about box.
class FrmSplash1 : public QWidget {
  Q_OBJECT
 public:
  explicit FrmSplash1(QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace velmora
