#include "ui/shell/FrmTips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "store/Paths.h"
#include "ui/widgets/WindowPlacement.h"
#include "engine/shell/Tips.h"

namespace velmora {

namespace {
bool& tipsLoaded() {
  static bool loaded = false;
  return loaded;
}
bool& tipsFound() {
  static bool found = false;
  return found;
}
}  // namespace

QString FrmTips::tipsFile() { return findCaseInsensitive(shippedDataDir(), QStringLiteral("Newuser.TXT")); }

TipsCollection& FrmTips::tips() {
  static TipsCollection collection;
  if (!tipsLoaded()) {
    tipsLoaded() = true;
    tipsFound() = collection.load(tipsFile());
  }
  return collection;
}

FrmTips::FrmTips(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("frmTips");
  setWindowTitle(QStringLiteral("新手上路"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* picture = new QLabel(this);
  picture->setObjectName("Picture1");
  picture->setAccessibleName(QStringLiteral("提示图标"));
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  auto* heading = new QLabel(QStringLiteral("新手上路(Newuser Wizard)"), this);
  heading->setObjectName("Label1");
  QFont f = heading->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.3);
  heading->setFont(f);
  head->addWidget(picture);
  head->addWidget(heading, 1);
  layout->addLayout(head);
  lblTipText_ = new QLabel(this);
  lblTipText_->setObjectName("lblTipText");
  lblTipText_->setWordWrap(true);
  lblTipText_->setTextFormat(Qt::PlainText);  // the tips file is a text on disk, shown as it is
  lblTipText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblTipText_->setMinimumHeight(90);
  lblTipText_->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(lblTipText_, 1);
  auto* row = new QHBoxLayout;
  Label3_ = new QLabel(QStringLiteral("24-24"), this);
  Label3_->setObjectName("Label3");
  auto* next = new QPushButton(QStringLiteral("下一条提示(&N)"), this);
  next->setObjectName("cmdNextTip");
  auto* last = new QPushButton(QStringLiteral("上一条提示(&L)"), this);
  last->setObjectName("cmdLastTip");
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName("cmdOK");
  row->addWidget(Label3_);
  row->addStretch(1);
  row->addWidget(last);
  row->addWidget(next);
  row->addWidget(ok);
  layout->addLayout(row);
  resize(480, 240);

  TipsCollection& t = tips();
  if (!tipsFound()) {
    lblTipText_->setText(QStringLiteral("文件 ") + "Newuser.TXT" + QStringLiteral(" 没有被找到吗? ") + "\r\n\r\n" +
                         QStringLiteral("创建文本文件名为 ") + "Newuser.TXT" +
                         QStringLiteral(" 使用记事本每行写一条提示。 ") + QStringLiteral("然后将它存放在应用程序所在的目录 "));
  }
  t.setCurrent(1);
  updateCounter();
  DisplayCurrentTip();

  connect(next, &QPushButton::clicked, this, [this] {
    tips().next();
    DisplayCurrentTip();
    updateCounter();
  });
  connect(last, &QPushButton::clicked, this, [this] {
    tips().previous();
    DisplayCurrentTip();
    updateCounter();
  });
  connect(ok, &QPushButton::clicked, this, &QWidget::hide);
  // Escape leaves the window as its OK button does.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::hide);
  centreOnParentWhenShown(this);
}

void FrmTips::DisplayCurrentTip() {
  if (tips().count() > 0) lblTipText_->setText(tips().currentText());
}

void FrmTips::updateCounter() { Label3_->setText(tips().counter()); }

}  // namespace velmora
