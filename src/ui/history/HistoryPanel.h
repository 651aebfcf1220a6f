#pragma once
#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace velmora {

struct AppContext;
class HistoryGridModel;

// The history area of the main window: the entry row for the newest draw, the history commands'
// buttons, and the grid of the draws with its in-place editor; also the items of the history menu.
// Holds no history logic of its own; the commands live in the core library.
class HistoryPanel : public QWidget {
  Q_OBJECT
 public:
  HistoryPanel(AppContext& ctx, QWidget* parent = nullptr);

  // The items of the menu "历史管理(&H)", in their order and groups.
  void addCommands(QMenu* menu);
  // "历史分析窗口(&Y)": the history analysis window's button in this area.
  QPushButton* analysisButton() const { return analysis_; }

  // Shows the current history: the next issue, the delete commands, optionally the newest draw.
  void refresh(bool scrollToNewest);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildEntry();
  void buildButtons();
  void buildGrid();
  void buildCommands();
  QAction* command(const char* name, const QString& caption, std::function<void()> run);

  bool gridKey(QKeyEvent* key);
  void moveColumn(bool left);
  void setCurrent(int row, int column);
  void startEdit(const QString& text);
  void hideEditor();
  bool editorKey(QKeyEvent* key);
  void startAtFirstBlank(QLineEdit* box);
  void boxChanged(int i);
  void clearBoxes();
  void read(bool whole);
  void editText();
  void downloadText();
  void downloadDatabase();

  AppContext& ctx_;
  QLabel* label_ = nullptr;
  QLabel* plus_ = nullptr;
  std::array<QLineEdit*, 5> boxes_{};
  QPushButton* abandon_ = nullptr;
  QPushButton* read_ = nullptr;
  QPushButton* append_ = nullptr;
  QPushButton* online_ = nullptr;
  QPushButton* download_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* analysis_ = nullptr;
  QTableView* grid_ = nullptr;
  HistoryGridModel* model_ = nullptr;
  QLineEdit* editor_ = nullptr;
  QList<QAction*> menuCommands_;
  QAction* deleteItem_ = nullptr;
  bool entryLocked_ = false;
  bool clearing_ = false;
  // The newest draw is to stay in view until the player moves or scrolls away from it: a scroll
  // made before the grid has its size is done again once it has.
  bool newestInView_ = false;
  int editRow_ = -1, editColumn_ = -1;
};

}  // namespace velmora
