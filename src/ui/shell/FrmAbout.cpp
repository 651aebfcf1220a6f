#include "ui/shell/FrmAbout.h"

#include "app/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QVersionNumber>

#include "app/AppTitle.h"
#include "ui/widgets/CommandLabel.h"
#include "ui/widgets/OpenUrl.h"
#include "store/Paths.h"
#include "app/Prompter.h"
#include "ui/shell/WindowKeys.h"
#include "ui/widgets/WindowPlacement.h"
#include "app/Links.h"
#include "app/shell/ShellTexts.h"

namespace velmora {

FrmAbout::FrmAbout(Prompter& prompter, const AppSettings& settings, QWidget* parent) : QWidget(parent, Qt::Window), prompter_(prompter) {
  setObjectName("frmAbout");
  setWindowTitle(QStringLiteral("关于"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* product = new QLabel(appTitle(), this);
  product->setObjectName("lblProductName");
  QFont f = product->font();
  f.setPointSizeF(f.pointSizeF() * 1.5);
  f.setBold(true);
  product->setFont(f);
  layout->addWidget(product);
  auto* line = new QLabel(QStringLiteral("地方选5乐透型彩票的选号、过滤、中奖查询与历史分析工具"), this);
  line->setObjectName("lblProductLine");
  layout->addWidget(line);

  const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion().isEmpty()
                                                          ? QStringLiteral(VELMORA_VERSION)
                                                          : QCoreApplication::applicationVersion());
  auto* version = new QLabel(QStringLiteral("版本 %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()),
                             this);
  version->setObjectName("lblVersion");
  layout->addWidget(version);

  auto* owner = new QLabel(QStringLiteral("Velmora 开发组"), this);
  owner->setObjectName("lblCompany");
  layout->addWidget(owner);

  siteUrl_ = settings.links().siteUrl;
  Label7_ = new CommandLabel(QStringLiteral("服务站点：") + siteUrl_, this, QAccessible::Link);
  Label7_->setObjectName("Label7");
  Label7_->setTextFormat(Qt::PlainText);  // the address comes from the settings file
  QPalette blue = Label7_->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  Label7_->setPalette(blue);
  if (!webLink(siteUrl_).isValid())
    Label7_->setFocusPolicy(Qt::NoFocus);  // nothing to open
  else
    Label7_->setCursor(Qt::PointingHandCursor);
  connect(Label7_, &CommandLabel::activated, this, [this] { OpenUrl(webLink(siteUrl_)); });
  layout->addWidget(Label7_);

  auto* legal = new QLabel(QStringLiteral("本软件只是选号与统计的辅助工具，不能保证中奖。彩票有风险，购买须理性。"), this);
  legal->setObjectName("lblDisclaimer");
  legal->setWordWrap(true);
  layout->addWidget(legal);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  auto* sys = new QPushButton(QStringLiteral("系统信息(&S)"), this);
  sys->setObjectName("cmdSysInfo");
  buttons->addWidget(ok);
  buttons->addWidget(sys);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QWidget::close);
  connect(sys, &QPushButton::clicked, this, &FrmAbout::StartSysInfo);
  closeOnEscape(this);
  centreOnParentWhenShown(this);
}

// There is no system-information tool on this platform.
void FrmAbout::StartSysInfo() { say(prompter_, QStringLiteral("此时系统信息不可用"), appTitle(), MsgIcon::None); }

QString HelpWindow::helpFolder() { return shippedDataDir() + "/help"; }

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle(QStringLiteral("帮助 - ") + appTitle());
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* nav = new QHBoxLayout;
  auto* home = new QPushButton(QStringLiteral("目录(&C)"), this);
  home->setObjectName("helpHome");
  auto* back = new QPushButton(QStringLiteral("后退(&B)"), this);
  back->setObjectName("helpBack");
  nav->addWidget(home);
  nav->addWidget(back);
  nav->addStretch(1);
  layout->addLayout(nav);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName("helpBrowser");
  browser_->setAccessibleName(QStringLiteral("帮助内容"));
  browser_->setOpenExternalLinks(true);
  browser_->setSearchPaths({helpFolder()});
  layout->addWidget(browser_, 1);
  connect(home, &QPushButton::clicked, browser_, &QTextBrowser::home);
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  openPage(QStringLiteral("index.html"));
  setHelpPage(this, QStringLiteral("index.html"));
  closeOnEscape(this);
  resize(720, 560);
  centreOnParentWhenShown(this);
}

void HelpWindow::openPage(const QString& page) {
  const QString file = QDir(helpFolder()).filePath(page);
  if (QFile::exists(file))
    browser_->setSource(QUrl::fromLocalFile(file));
  else
    browser_->setHtml(QStringLiteral("<p>找不到帮助文件 %1。</p>").arg(file.toHtmlEscaped()));
}

HelpWindow* HelpWindow::showPage(const QString& page, QWidget* over) {
  QWidget* window = over->window();
  auto* help = qobject_cast<HelpWindow*>(window);
  if (!help)
    for (HelpWindow* h : window->findChildren<HelpWindow*>(Qt::FindDirectChildrenOnly))
      if (h->isVisible()) help = h;
  if (!help) help = new HelpWindow(window);
  help->openPage(page);
  help->show();
  help->raise();
  help->activateWindow();
  return help;
}

}  // namespace velmora
