#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/selection/FilterLauncher.h"
#include "app/selection/ListingRequest.h"
#include "engine/generation/Combinations.h"
#include "engine/generation/Wheels.h"

class QWidget;

namespace velmora {

struct AppContext;
class SelectionController;

// The main window's commands that fill a combination table and open the filter window on it: the
// listings of the selection and of the simulation (they come as listing requests), the wheels,
// the ticket-text import, and the recalls, which open a mode on what its table holds. A generated
// list is written in one transaction before anything opens; a generator's error or a failed write
// is told to the player and opens nothing. It takes the selection's listing requests while it
// lives: the listing commands are usable exactly then.
class ListingCommand : public QObject {
  Q_OBJECT
 public:
  // `dialogParent` is what the filter windows open over.
  ListingCommand(AppContext& ctx, SelectionController& selection, filter::FilterLauncher launcher, QWidget* dialogParent,
                 QObject* parent = nullptr);
  // Stops taking the listing requests before anything of this object goes.
  ~ListingCommand() override;

  // Lists what a listing command asked for and opens the mode of that opening: every five of the
  // numbers (or the rows of a multi-ticket batch), or the bankers with the drags.
  void list(const ListingRequest& request);

  // What the wheel submenu of `kind` offers now: the chosen numbers are sorted first, then each
  // item says whether its wheel exists for the current counts, and its caption.
  std::vector<WheelMenuEntry> wheelsOffered(WheelKind kind);
  // A five-number wheel item: the wheel expanded over the chosen numbers into the table of the
  // wheel mode, which then opens.
  void openWheel(WheelKind kind, const QString& code);
  // A six-number wheel item: the texts of its groups over the chosen numbers, for the rotation list
  // (never stored); nullopt after telling why there are none.
  std::optional<QStringList> sixNumberRotation(const QString& code);

  // "读取组号文本过滤(&E)": a ticket text into the table of the ticket-reading mode, then that mode.
  void importTicketText();

  // A recall: the mode opens on its table as the last use left it.
  void recall(const filter::FilterMode& mode);
  // What a mode's menu command does: a recall for a mode that lists what remains, the ticket text
  // for the reading mode. A generating mode has no menu command of its own (std::logic_error).
  void open(const filter::FilterMode& mode);

 private:
  // Generates and writes the rows into the mode's table through the profile's store worker (the
  // main thread keeps painting, and a long listing shows its progress), then opens the mode.
  // `generate` runs on the worker: it holds copies of what it reads.
  void generateAndOpen(const filter::FilterMode& mode, std::function<Generated()> generate);
  // Whether the mode's table may get a window now (none holds it; else that one comes forward).
  bool tableFree(const filter::FilterMode& mode);

  AppContext& ctx_;
  SelectionController& selection_;
  // The selection may go first (it belongs to the main window's panels): the handler is cleared
  // only while it is there.
  QPointer<SelectionController> handlerHost_;
  filter::FilterLauncher launcher_;
  QWidget* dialogParent_;
};

}  // namespace velmora
