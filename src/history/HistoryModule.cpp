/*
 * Ties the main window's existing controls to the history commands through one panel object that
 * the window owns. The constructor sets up the grid, the entry row and the commands, then shows
 * the current state. Keys and mouse clicks arrive through the event filter, edits and typed draws
 * go to the history functions, and the session's historyChanged signal leads back to refresh.
 * Controls are found by name and may be absent, so their pointers are checked before use.
 */
#include "history/HistoryModule.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTableView>

#include "common/OpenUrl.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "history/GamePicker.h"
#include "history/HistoryCommands.h"
#include "history/HistoryGridModel.h"
#include "history/HistoryText.h"

namespace velmora {

namespace {

// The history panel of the main window: the entry row, the grid with its in-place editor and the
// history commands. Holds no history logic of its own; the commands live in the core library.
class HistoryPanel : public QObject {
 public:
  HistoryPanel(QMainWindow& form1, Session& session) : QObject(&form1), form1_(form1), session_(session) {
    // installHistoryModule searches for this name to avoid creating a second panel.
    setObjectName("HistoryPanel");
    setUpGrid();
    setUpEntry();
    setUpCommands();
    connect(&session_, &Session::historyChanged, this, [this] { refresh(true); });
    refresh(true);
  }

 protected:
  // Returning true consumes the event; false lets the watched widget handle it as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (grid_ && watched == grid_ && event->type() == QEvent::KeyPress) return gridKey(static_cast<QKeyEvent*>(event));
    // The press is not consumed, so the grid still moves its cursor to the clicked cell. Text in
    // an open editor is dropped without being committed.
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress) hideEditor();
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
      // A double click on a cell edits it as Enter does.
      const QModelIndex index = grid_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      // Column 0 holds the position and cannot be edited; a double click there is consumed without
      // effect.
      if (index.isValid() && index.column() >= 1) {
        grid_->setCurrentIndex(index);
        startEdit(model_->data(index).toString());
      }
      return true;
    }
    if (editor_ && watched == editor_ && event->type() == QEvent::KeyPress)
      return editorKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyPress) {
      for (QLineEdit* box : boxes_)
        if (box && watched == box) entryLocked_ = false;  // a typed key releases the entry lock
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Searches all descendants of the window and gives null when no object has this name and type.
  template <typename T>
  T* find(const QString& name) {
    return form1_.findChild<T*>(name);
  }

  // Connects a command to its button and its menu item. An empty name means there is none:
  // findChild would otherwise take the first unnamed button (the grid's corner, a tool button).
  void onTrigger(const QString& button, const QString& action, std::function<void()> run) {
    if (auto* b = button.isEmpty() ? nullptr : find<QAbstractButton>(button)) {
      connect(b, &QAbstractButton::clicked, this, [run] { run(); });
      b->setEnabled(true);
    }
    if (auto* a = action.isEmpty() ? nullptr : find<QAction>(action)) {
      connect(a, &QAction::triggered, this, [run] { run(); });
      a->setEnabled(true);
    }
  }

  // ---- grid ----

  void setUpGrid() {
    grid_ = find<QTableView>("MSFlexGrid1");
    if (!grid_) return;
    model_ = new HistoryGridModel(session_, grid_);
    grid_->setModel(model_);
    grid_->verticalHeader()->hide();
    // Qt's own cell editing stays off because the Text1 box does that work.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setTabKeyNavigation(false);
    // Widths for the widest texts of each column: position, seven-digit issue, two-digit numbers.
    const QFontMetrics fm(grid_->font());
    grid_->setColumnWidth(0, fm.horizontalAdvance("32767") + 16);
    grid_->setColumnWidth(1, fm.horizontalAdvance("2002001") + 16);
    for (int c = 2; c < 7; ++c) grid_->setColumnWidth(c, fm.horizontalAdvance(QStringLiteral("5位")) + 16);
    // On a wide screen the columns share the panel instead of leaving it empty on the right.
    grid_->horizontalHeader()->setMinimumSectionSize(fm.horizontalAdvance(QStringLiteral("5位")) + 16);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    editor_ = find<QLineEdit>("Text1");
    if (!editor_) {
      editor_ = new QLineEdit(grid_->viewport());
      editor_->setObjectName("Text1");
    } else {
      // startEdit places the box with visualRect, whose coordinates are relative to the viewport,
      // so the box must be the viewport's child.
      editor_->setParent(grid_->viewport());
    }
    editor_->hide();
    editor_->installEventFilter(this);
  }

  // Enter opens the cell with its present text, while a digit opens it with just that digit,
  // replacing the old value. Keys without text, such as the arrows, return false and reach the
  // grid.
  bool gridKey(QKeyEvent* key) {
    if (!model_ || model_->rowCount() == 0) return true;  // nothing to edit in an empty grid
    hideEditor();
    QModelIndex current = grid_->currentIndex();
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      if (current.isValid() && current.column() >= 1) startEdit(model_->data(current).toString());
      return true;
    }
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
      moveColumn(k == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
      return true;
    }
    if (key->text().size() == 1 && key->text()[0].isDigit()) {
      if (current.isValid() && current.column() >= 1) startEdit(key->text());
      return true;
    }
    // Movement keys move the cursor; any other character is swallowed.
    return !key->text().isEmpty() && key->text()[0].isPrint();
  }

  // Stops at column 1 on the left and at the last column on the right, without wrapping to another
  // row.
  void moveColumn(bool left) {
    QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return;
    int column = current.column();
    if (left && column >= 2) --column;
    else if (!left && column < model_->columnCount() - 1) ++column;
    setCurrent(current.row(), column);
  }

  void setCurrent(int row, int column) {
    const QModelIndex index = model_->index(row, column);
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index);
  }

  void startEdit(const QString& text) {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid() || current.column() < 1) return;
    // The commit uses this remembered cell, not whatever cell is current by then.
    editRow_ = current.row();
    editColumn_ = current.column();
    editor_->setFont(grid_->font());
    editor_->setGeometry(grid_->visualRect(current));
    editor_->setText(text);
    // With the cursor at the end, a digit that opened the box is continued by the next one: 1 and
    // then 2 gives 12.
    editor_->setCursorPosition(text.size());
    editor_->show();
    editor_->raise();
    editor_->setFocus();
  }

  void hideEditor() {
    if (editor_ && editor_->isVisible()) editor_->hide();
  }

  // Enter, Tab, Up and Down commit the text and then move the cursor; Escape closes the box
  // without committing. Every other key returns false so that the line edit handles it.
  bool editorKey(QKeyEvent* key) {
    const int k = key->key();
    if (k == Qt::Key_Escape) {
      hideEditor();
      grid_->setFocus();
      return true;
    }
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
    if (!enter && !tab && k != Qt::Key_Up && k != Qt::Key_Down) return false;
    const bool shift = k == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    // Copied before the commit, so the moves below start from the edited cell even if a
    // historyChanged signal has let refresh move the cursor meanwhile.
    const int row = editRow_, column = editColumn_;
    // Grid rows count from 0 but stored draws from 1, so grid row 0 is draw 1.
    const history::EditResult result = history::commitCellEdit(session_, row + 1, column, editor_->text());
    if (result == history::EditResult::Refused) {
      editor_->setFocus();
      return true;  // the box stays open for a correction
    }
    hideEditor();
    grid_->setFocus();
    // After an issue edit the cursor ends on the newest draw, as the renumbering walked there.
    int newRow = column == 1 && result == history::EditResult::Ok ? model_->rowCount() - 1 : row;
    if (k == Qt::Key_Up && newRow > 0) --newRow;
    if (k == Qt::Key_Down && newRow + 1 < model_->rowCount()) ++newRow;
    setCurrent(newRow, column);
    if (tab && column < model_->columnCount() - 1) moveColumn(shift);
    return true;
  }

  // ---- entry row ----

  void setUpEntry() {
    for (int i = 0; i < 5; ++i) {
      // Control names count from 1, boxes_ from 0.
      QLineEdit* box = find<QLineEdit>(QStringLiteral("MaskEdBox1_%1").arg(i + 1));
      boxes_[i] = box;
      if (!box) continue;
      box->setEnabled(true);
      // The mask takes up to two digits and shows '_' for a missing one; boxChanged relies on that
      // character. A mask already set on the control is kept.
      if (box->inputMask().isEmpty()) box->setInputMask("99;_");
      box->setToolTip(QStringLiteral("在此补充输入最新历史号码"));
      box->installEventFilter(this);
      connect(box, &QLineEdit::textChanged, this, [this, i] { boxChanged(i); });
    }
    label_ = find<QLabel>("Label12_1");
  }

  // Runs on every text change of box i. A change in the fifth box offers all five texts to
  // manualEntry unless the entry is locked; an appended or refused draw ends the handling there,
  // and other outcomes go on like an ordinary change.
  void boxChanged(int i) {
    if (clearing_) return;
    QLineEdit* box = boxes_[i];
    if (i == 4 && !entryLocked_) {
      std::array<QString, 5> texts;
      for (int b = 0; b < 5; ++b) texts[b] = boxes_[b] ? boxes_[b]->displayText() : QString();
      switch (history::manualEntry(session_, texts)) {
        case history::EntryOutcome::Appended:
          // Locked until the next key press in a box, so that a change made by code cannot submit
          // another draw.
          entryLocked_ = true;
          clearBoxes();
          return;
        case history::EntryOutcome::Refused:
          return;
        default:
          break;
      }
    }
    // The focus moves on once the second place is filled: "12" advances, "1_" waits.
    if (i < 4 && box->displayText().size() > 1 && box->displayText()[1] != '_' && boxes_[i + 1])
      boxes_[i + 1]->setFocus();
    session_.setPicCurrent(false);
  }

  void clearBoxes() {
    // Clearing a box emits textChanged; the flag makes boxChanged ignore it, so
    // setPicCurrent(false) is not called for the panel's own clearing.
    clearing_ = true;
    for (QLineEdit* box : boxes_)
      if (box) box->clear();
    clearing_ = false;
    if (boxes_[0]) boxes_[0]->setFocus();
  }

  // ---- commands ----

  void setUpCommands() {
    onTrigger("cmdRead", "mnuRed", [this] { read(true); });
    onTrigger("Command4", "mnuRead", [this] { read(false); });
    onTrigger("Command44", "mnuDelast", [this] { history::deleteLast(session_); });
    onTrigger("", "meuCln", [this] { history::clearAll(session_); });
    onTrigger("", "mnuLsApp", [this] {
      if (boxes_[0]) boxes_[0]->setFocus();
    });
    onTrigger("", "mnuEdit", [this] { editText(); });
    onTrigger("Command3", "mnuNew", [this] {
      if (history::downloadText(session_, [this] { return frmLstUrl::pick(&form1_); })) entryLocked_ = true;
    });
    onTrigger("Command5", "mnuNewol", [this] { downloadDatabase(); });
    // Form1's own handler has set N by now; the history panel only shows the current state again.
    for (int i = 0; i <= 20; ++i)
      if (auto* a = find<QAction>(QStringLiteral("meuS_%1").arg(i)))
        connect(a, &QAction::triggered, this, [this] { refresh(false); });
  }

  // Replaces nothing in the lock when the read fails; only a successful whole or append read locks
  // the entry row.
  void read(bool whole) {
    if (whole ? history::wholeRead(session_) : history::appendRead(session_)) entryLocked_ = true;
  }

  // Shows the file's path first, then opens the file if it exists, or else offers a whole read.
  void editText() {
    const QString path = historyTextPath(session_.strUser());
    Prompter::current().message(
        QStringLiteral("您将修改该用户原来读取历史号码文件的时候所生成的默认历史号码文本，文件名为：“") + path +
            QStringLiteral("”修改之后如果需要加载到软件里面请使用“读取历史”功能！"),
        history::texts::kEditTitle, MsgIcon::None);
    if (QFileInfo::exists(path)) {
      openLocalFile(path);
      return;
    }
    if (confirm(history::texts::kEditMissing, history::texts::kEditMissingTitle, MsgIcon::None)) read(true);
  }

  void downloadDatabase() {
    // Kept because the download may change the session's N, and the menu action is triggered only
    // on a difference. An N of 22 belongs to meuS_12.
    const int oldPool = session_.intBitnum();
    if (!history::downloadDatabase(session_, [this] { return frmLstUrl::pick(&form1_); })) return;
    entryLocked_ = true;
    // The window follows the game's N as the pool-size command would set it.
    if (session_.intBitnum() != oldPool)
      if (auto* a = find<QAction>(QStringLiteral("meuS_%1").arg(session_.intBitnum() - 10))) {
        if (a->isCheckable()) a->setChecked(true);
        // Runs the handlers connected to the action, among them the refresh(false) from
        // setUpCommands.
        a->trigger();
      }
    refresh(true);
  }

  // Brings the delete commands and the next-issue label into line with the history. With
  // scrollToNewest it also closes the editor and puts the cursor on the last row; without it, the
  // cursor and an open editor are left alone.
  void refresh(bool scrollToNewest) {
    const bool any = session_.fig().intFigCount > 0;
    // The analysis window's commands follow the history too, once that window exists.
    if (auto* b = find<QAbstractButton>("Command44")) b->setEnabled(any);
    if (auto* a = find<QAction>("mnuDelast")) a->setEnabled(any);
    if (label_)
      label_->setText(QStringLiteral("在右输入%1 期历史号码:").arg(history::nextIssue(session_)));
    if (grid_ && model_ && scrollToNewest && model_->rowCount() > 0) {
      hideEditor();
      setCurrent(model_->rowCount() - 1, 0);
      grid_->scrollToBottom();
    }
  }

  QMainWindow& form1_;
  Session& session_;
  QTableView* grid_ = nullptr;
  // Owned by the grid, its parent.
  HistoryGridModel* model_ = nullptr;
  QLineEdit* editor_ = nullptr;
  QLabel* label_ = nullptr;
  std::array<QLineEdit*, 5> boxes_{};
  // Set after a successful append, read or download; while set, a change in the fifth box submits
  // nothing.
  bool entryLocked_ = false;
  bool clearing_ = false;
  // The cell under edit, counted from 0 as in the grid; -1 until the first edit.
  int editRow_ = -1, editColumn_ = -1;
};

}  // namespace

// A repeated call does nothing. The panel is deleted with form1 and keeps a reference to the
// session, which must stay alive while the panel can still react.
void installHistoryModule(QMainWindow& form1, Session& session) {
  if (form1.findChild<QObject*>("HistoryPanel", Qt::FindDirectChildrenOnly)) return;
  new HistoryPanel(form1, session);
}

}  // namespace velmora
