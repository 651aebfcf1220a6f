/*
 * Builds the dialog that asks for a span of draws and turns its three options and their boxes into
 * a DrawRange. The confirm button runs confirmClicked, which stores the range and accepts only if
 * validated() yields one. A refused entry brings a message and leaves the dialog open, with the
 * range stored before unchanged.
 */
#include "ui/selection/RangeDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/Prompter.h"
#include "app/Session.h"
#include "ui/widgets/WholeBoxButtons.h"

namespace velmora {

namespace {
const QString kTitle = QStringLiteral("高/低频选号范围设定");
}

RangeDialog::RangeDialog(Prompter& prompter, const FigHistory& fig, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
  setObjectName("frmXhfw");
  setWindowTitle("frmXhfw");
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  auto* frame = new QGroupBox(kTitle, this);
  auto* grid = new QGridLayout(frame);
  const QString captions[3] = {QStringLiteral("所有期数检索"), QStringLiteral("指定区间检索"), QStringLiteral("指定期数检索")};
  // Issue numbers and counts fit in nine digits; longer input would overflow.
  auto* digits = new QRegularExpressionValidator(QRegularExpression("\\d{0,9}"), this);
  for (int i = 0; i < 3; ++i) {
    // The three options share one parent, which makes Qt's radio buttons exclude each other.
    opt_[i] = new OptionButton(captions[i], frame);
    opt_[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    box_[i] = new QLineEdit(frame);
    box_[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    box_[i]->setValidator(digits);
    box_[i]->setMaxLength(9);
  }
  box_[0]->setAccessibleName(QStringLiteral("起始期号"));
  box_[1]->setAccessibleName(QStringLiteral("终止期号"));
  box_[2]->setAccessibleName(QStringLiteral("最近期数"));
  grid->addWidget(opt_[0], 0, 0, 1, 4);
  grid->addWidget(opt_[1], 1, 0);
  grid->addWidget(box_[0], 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("到"), frame), 1, 2);
  grid->addWidget(box_[1], 1, 3);
  grid->addWidget(opt_[2], 2, 0);
  auto* latest = new QHBoxLayout;
  latest->addWidget(new QLabel(QStringLiteral("前"), frame));
  latest->addWidget(box_[2]);
  latest->addWidget(new QLabel(QStringLiteral("期"), frame));
  grid->addLayout(latest, 2, 1, 1, 3);
  outer->addWidget(frame);
  auto* ok = new QPushButton(QStringLiteral("确定(&K)"), this);
  ok->setObjectName("Command1");
  ok->setDefault(true);
  outer->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &RangeDialog::confirmClicked);

  opt_[0]->setChecked(true);
  // Draws are read from row 1 on, so with a count of 3 the table needs at least 4 rows, and rows 1
  // and 3 fill the boxes. With no draws both issue boxes stay empty.
  if (fig.intFigCount > 0 && int(fig.lngFig.size()) > fig.intFigCount) {
    box_[0]->setText(QString::number(fig.lngFig[1][0]));
    box_[1]->setText(QString::number(fig.lngFig[fig.intFigCount][0]));
  }
  box_[2]->setText("100");
}

std::optional<DrawRange> RangeDialog::validated() {
  DrawRange r;
  // The default DrawRange stands for all draws, so the boxes are not looked at.
  if (opt_[0]->isChecked()) return r;
  if (opt_[1]->isChecked()) {
    if (box_[0]->text().isEmpty() || box_[1]->text().isEmpty()) {
      say(prompter_, QStringLiteral("请填写起始期号和结束期号"), kTitle, MsgIcon::Warning);
      return std::nullopt;
    }
    r.kind = DrawRange::Kind::IssueRange;
    r.first = box_[0]->text().toLongLong();
    r.last = box_[1]->text().toLongLong();
    // Equal ends pass: 5 to 5 is a span of one issue number, while 6 to 5 is refused.
    if (r.first > r.last) {
      say(prompter_, QStringLiteral("起始期号不能大于结束期号"), kTitle, MsgIcon::Warning);
      return std::nullopt;
    }
    return r;
  }
  // The validator lets 0 and an empty box through, so the lower limit is tested here; the upper
  // limit follows from the nine digits a box can take.
  const qint64 n = box_[2]->text().toLongLong();
  if (box_[2]->text().isEmpty() || n < 1) {
    say(prompter_, QStringLiteral("请输入1到999999999之间的期数"), kTitle, MsgIcon::Warning);
    return std::nullopt;
  }
  r.kind = DrawRange::Kind::Latest;
  r.latest = n;
  return r;
}

void RangeDialog::confirmClicked() {
  if (const auto r = validated()) {
    range_ = *r;
    accept();
  }
}

}  // namespace velmora
