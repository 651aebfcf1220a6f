#include "ui/shell/Frmpre.h"

#include "domain/OutsideText.h"
#include "ui/shell/WindowKeys.h"
#include "ui/widgets/AccessKeys.h"

#include "app/AppContext.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppTitle.h"
#include "app/BusyBetweenQuestions.h"
#include "ui/widgets/CommandLabel.h"
#include "ui/widgets/CurrentIsChosen.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "engine/shell/PasswordHash.h"
#include "app/shell/ProfilePrompts.h"
#include "app/shell/ShellTexts.h"
#include "app/shell/ProfileOpener.h"

namespace velmora {

FrmLogin& FrmLogin::instance() {
  static FrmLogin* window = new FrmLogin();
  return *window;
}

FrmLogin::FrmLogin(QWidget* parent) : QDialog(parent) {
  setObjectName("frmLogin");
  setHelpPage(this, QStringLiteral("profiles.html"));
  setWindowTitle(QStringLiteral("登录"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("请输入该用户口令密码："), this));
  lblProfile_ = new QLabel(this);
  lblProfile_->setObjectName("lblProfile");
  lblProfile_->setTextFormat(Qt::PlainText);
  layout->addWidget(lblProfile_);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("密码(&P):"), this);
  txtPassword_ = new QLineEdit(this);
  txtPassword_->setObjectName("txtPassword");
  txtPassword_->setEchoMode(QLineEdit::Password);
  txtPassword_->setAccessibleName(QStringLiteral("密码"));
  label->setBuddy(txtPassword_);
  row->addWidget(label);
  row->addWidget(txtPassword_, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName("cmdCancel");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &FrmLogin::cmdOK_Click);
  connect(cancel, &QPushButton::clicked, this, &FrmLogin::reject);
}

bool FrmLogin::check(Prompter& prompter, const QString& strPword, const QString& profile) {
  prompter_ = &prompter;
  strPword_ = strPword;
  lblProfile_->setText(QStringLiteral("用户：“%1”").arg(quotedName(profile)));
  LoginSucceeded = false;
  txtPassword_->clear();
  txtPassword_->setFocus();
  // The window takes the player's answer, whatever work waits beneath it.
  answering_.emplace();
  exec();
  answering_.reset();
  return LoginSucceeded;
}

void FrmLogin::cmdOK_Click() {
  bool opens = false;
  {
    // Stretching the typed password takes a while: the busy pointer from the click, over this
    // window too.
    answering_.reset();
    const BusyToken stretching = prompter_->busy();
    opens = passwords::matches(strPword_, txtPassword_->text());
  }
  if (opens) {
    // The work of whoever asked follows under its own busy pointer.
    LoginSucceeded = true;
    accept();
    return;
  }
  answering_.emplace();
  say(*prompter_, QStringLiteral("无效的密码，请重试!"), QStringLiteral("登录"), MsgIcon::None);
  txtPassword_->setFocus();
  txtPassword_->selectAll();
}

void FrmLogin::reject() {
  LoginSucceeded = false;
  QDialog::reject();
}

namespace {
void tellChange(Prompter& prompter, const ProfileChange& change) {
  for (const QString& warning : change.warnings) say(prompter, warning, appTitle(), MsgIcon::Warning);
  for (const QString& note : change.notes) say(prompter, note, appTitle(), MsgIcon::Information);
}
}  // namespace

Frmpre::Frmpre(AppContext& ctx, QWidget* parent)
    : QWidget(parent), session_(ctx.session), prompter_(ctx.prompter()), settings_(ctx.settings) {
  setObjectName("Frmpre");
  setHelpPage(this, QStringLiteral("start.html"));
  installHelpKey();
  installAccessKeySettler();
  setWindowTitle(QStringLiteral("欢迎进入Velmora乐透彩票助理"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  auto* title = new QLabel(appTitle(), this);
  title->setObjectName("Label1_0");
  QFont big = title->font();
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);
  auto* subtitle = new QLabel(QStringLiteral("地方选5乐透型彩票的选号、过滤与历史分析助手"), this);
  subtitle->setObjectName("Label1_1");
  subtitle->setAlignment(Qt::AlignCenter);
  outer->addWidget(title);
  outer->addWidget(subtitle);

  auto* frame = new QGroupBox(QStringLiteral("用户名及彩票类型选择"), this);
  frame->setObjectName("Frame1");
  Frame1_ = frame;
  frame->setMouseTracking(true);
  frame->installEventFilter(this);
  frame->setAutoFillBackground(true);
  QPalette red = frame->palette();
  red.setColor(QPalette::Window, QColor(237, 0, 14));
  red.setColor(QPalette::WindowText, Qt::white);
  frame->setPalette(red);
  auto* inner = new QVBoxLayout(frame);
  LstName_ = new QListWidget(frame);
  LstName_->setObjectName("LstName");
  LstName_->setAccessibleName(QStringLiteral("用户名列表"));
  keepCurrentChosen(LstName_);
  inner->addWidget(LstName_, 1);
  // Enter on a profile (or a double click) enters it, as 进入系统 does.
  connect(LstName_, &QListWidget::itemActivated, this, &Frmpre::Label3_Click);
  auto* row = new QHBoxLayout;
  const struct {
    const char* name;
    QString caption;
    void (Frmpre::*run)();
  } commands[] = {{"Label2", QStringLiteral("新建用户"), &Frmpre::Label2_Click},
                  {"Label4", QStringLiteral("删除用户"), &Frmpre::Label4_Click},
                  {"Label3", QStringLiteral("进入系统"), &Frmpre::Label3_Click}};
  QFont song(QStringLiteral("宋体"));
  song.setPointSizeF(14.25);
  for (int i = 0; i < 3; ++i) {
    auto* l = new CommandLabel(commands[i].caption, frame);
    l->setObjectName(commands[i].name);
    l->setFont(song);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    l->setPalette(red);
    l->setMouseTracking(true);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
    l->setMargin(4);
    setBorder(l, true);
    connect(l, &CommandLabel::activated, this, commands[i].run);
    labels_[i] = l;
    row->addWidget(l, 1);
  }
  inner->addLayout(row);
  outer->addWidget(frame, 1);
  auto* contact = new QLabel(QStringLiteral("祝您好运！使用中的问题请看“帮助”菜单中的帮助文档。"), this);
  contact->setObjectName("Label1_2");
  contact->setAlignment(Qt::AlignCenter);
  outer->addWidget(contact);
  resize(460, 420);
  // The start window opens in the middle of the screen, wholly on it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }

  list_.load();
  // A deletion a stopped run left under way is finished (or the profile listed again, whole)
  // before the list is shown and anything is asked.
  const ProfileChange finished = finishDeletionsUnderWay(list_);
  relist(-1);
  const int pre = list_.preselected();
  if (pre >= 1) {
    // The entry that lists the preselected name (the first such entry).
    for (int slot = 1; slot <= list_.count(); ++slot)
      if (list_.usable(slot) && list_.name(slot) == list_.name(pre)) {
        LstName_->setCurrentRow(slot - 1);
        break;
      }
  }
  // Profiles whose folders are intact but which the list lost are offered back, once the warnings
  // of the reads behind the list and what the finished deletions came to have been shown: they
  // come first.
  QMetaObject::invokeMethod(
      this,
      [this, finished] {
        tellChange(prompter_, finished);
        if (offerLostProfiles(prompter_, list_).isEmpty()) return;
        const int row = LstName_->currentRow();
        relist(row);
      },
      Qt::QueuedConnection);
}

void Frmpre::relist(int row) {
  LstName_->clear();
  for (int slot = 1; slot <= list_.count(); ++slot) LstName_->addItem(listedName(slot));
  if (row >= 0) LstName_->setCurrentRow(std::min(row, LstName_->count() - 1));
}

// Names come from the settings file, which may have been edited: quoted like any outside text,
// a name that may be typed whole, so that two names alike in their start are told apart.
// The list is in slot order, so entering takes the real name by the row.
QString Frmpre::listedName(int slot) const {
  const QString shown = quotedName(list_.name(slot), kMaxProfileNameLength);
  return list_.usable(slot) ? shown : shown + QStringLiteral("（不可用）");
}

void Frmpre::setBorder(QLabel* label, bool on) { label->setFrameShape(on ? QFrame::Box : QFrame::NoFrame); }

bool Frmpre::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Frame1_) {
    if (event->type() == QEvent::MouseMove)
      for (QLabel* l : labels_) setBorder(l, true);
    return false;
  }
  for (QLabel* l : labels_) {
    if (watched != l) continue;
    switch (event->type()) {
      case QEvent::Enter:
        setBorder(l, false);
        break;
      case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) setBorder(l, false);
        break;
      case QEvent::MouseButtonPress:
        setBorder(l, true);
        break;  // the label itself runs its command when the button is released over it
      default:
        break;
    }
  }
  return false;
}

void Frmpre::Label2_Click() {
  if (list_.count() >= ProfileList::kMaxProfiles) {
    say(prompter_, shell::kProfileLimit, appTitle());
    return;
  }
  // The password typed is stretched, then stored: the busy pointer from its answer on.
  BusyBetweenQuestions prompter(prompter_);
  const auto answer =
      askProfileNameAndPassword(prompter, list_, QStringLiteral("新用户") + QString::number(list_.count() + 1), 0);
  if (!answer) return;
  const ProfileChange made = makeProfile(list_, answer->name, answer->storedPassword);
  relist(made.slot ? made.slot - 1 : LstName_->currentRow());
  tellChange(prompter, made);
}

void Frmpre::Label3_Click() {
  const int row = LstName_->currentRow();
  if (row < 0 || !LstName_->currentItem()->isSelected()) {
    say(prompter_, QStringLiteral("请建立或选择一个用户名然后再进入。"), QStringLiteral("用户名错误"), MsgIcon::None);
    return;
  }
  // The entry's work (the password stretched, the open profile closed, the entered one opened)
  // shows the busy pointer from the click, except over the windows that take the player's answer.
  BusyBetweenQuestions prompter(prompter_);
  const QString name = list_.name(row + 1);
  const PasswordAsk ask = [&prompter, &name](const QString& stored) -> std::optional<QString> {
    FrmLogin& login = FrmLogin::instance();
    if (!login.check(prompter, stored, name)) return std::nullopt;
    return login.typed();
  };
  if (!switchProfile(prompter, session_, settings_, list_, row + 1, ask)) return;
  Q_EMIT entered();
  close();
}

void Frmpre::Label4_Click() {
  const int row = LstName_->currentRow();
  if (row < 0 || !LstName_->currentItem()->isSelected()) {
    say(prompter_, QStringLiteral("请选择一个用户名然后再删除。"), QStringLiteral("用户名错误"), MsgIcon::None);
    return;
  }
  const int slot = row + 1;
  session_.setProfileSlot(slot);
  // Named, as two long names alike are told apart only by their ends.
  const QString name = list_.name(slot);
  // The password typed is stretched, then the profile's files go: the busy pointer from its answer
  // on, as from the click.
  BusyBetweenQuestions prompter(prompter_);
  if (!confirmLoss(prompter,
                   QStringLiteral("确实要删除该用户吗？删除之后将不可恢复其数据！\n\n要删除的用户：“%1”").arg(quotedName(name)),
                   QStringLiteral("读入历史")))
    return;
  const QString stored = list_.password(slot);
  if (!stored.isEmpty() && !FrmLogin::instance().check(prompter, stored, name)) {
    say(prompter, QStringLiteral("密码有误，没有权限删除该用户"), appTitle(), MsgIcon::None);
    return;
  }
  const ProfileChange deleted = deleteProfile(list_, slot);
  // Its neighbour is chosen in its place: the one below it, or above when it was the last.
  relist(deleted.slot ? deleted.slot - 1 : row);
  tellChange(prompter, deleted);
}

}  // namespace velmora
