#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>
#include <QPointer>

#include "app/filter/FilterLauncher.h"
#include "engine/generation/Combinations.h"
#include "engine/generation/Wheels.h"
#include "app/selection/ListingRequest.h"

class QAction;
class QMenu;
class QWidget;

namespace velmora {

struct AppContext;
class Database;
class SelectionController;

// The main window's commands that fill a combination table and open the filter window on it: the
// listings of the selection and of the simulation (they come as listing requests), the wheel
// submenus, the ticket-text import, and the recalls, which open a mode on what its table holds.
// A generated list is written in one transaction before anything opens; a generator's error or a
// failed write is told to the player and opens nothing.
class ListingCommands : public QObject {
  Q_OBJECT
 public:
  ListingCommands(AppContext& ctx, SelectionController& selection, filter::FilterLauncher launcher, QWidget* parent);
  // Stops taking the listing requests before anything of this object goes.
  ~ListingCommands() override;

  // Lists what a listing command asked for and opens the mode of that opening: every five of the
  // numbers (or the rows of a multi-ticket batch), or the bankers with the drags.
  void list(const ListingRequest& request);

  // A wheel submenu and its items, one per wheelItems(kind) entry in that order.
  struct WheelMenu {
    QMenu* menu = nullptr;
    std::vector<QAction*> items;
  };
  // A wheel submenu with its items ("基本旋转矩阵(&R)" ...), owned by `owner`. Every opening probes
  // which wheels exist for the current counts; an item expands its wheel into the table of the
  // wheel mode and opens it, or for a six-number wheel shows its groups in the rotation list.
  WheelMenu wheelMenu(WheelKind kind, QWidget* owner);
  // What an opening of the submenu does (sorts the chosen numbers, then offers the wheels that fit).
  void probeWheels(WheelKind kind, const std::vector<QAction*>& items);
  void openWheel(WheelKind kind, const QString& code);

  // "读取组号文本过滤(&E)": a ticket text into the table of the ticket-reading mode, then that mode.
  void mnuRdtxt_Click();

  // A recall: the mode opens on its table as the last use left it.
  void recall(const filter::FilterMode& mode);
  // What a mode's menu command does: a recall for a mode that lists what remains, the ticket text
  // for the reading mode. A generating mode has no menu command of its own (std::logic_error).
  void open(const filter::FilterMode& mode);

 private:
  // Generates and writes the rows into the mode's table through the profile's store worker (the
  // main thread keeps painting, and a long listing shows its progress), then opens the mode.
  void generateAndOpen(const filter::FilterMode& mode, const std::function<Generated()>& generate);
  // The groups of a six-number wheel over the chosen numbers, in the rotation list.
  void showSixNumberRotation(const QString& code, const std::vector<int>& chosen);

  AppContext& ctx_;
  SelectionController& selection_;
  // The selection may go first (it belongs to the main window's panels): the handler is cleared
  // only while it is there.
  QPointer<SelectionController> handlerHost_;
  filter::FilterLauncher launcher_;
  QWidget* parent_;
};

}  // namespace velmora
