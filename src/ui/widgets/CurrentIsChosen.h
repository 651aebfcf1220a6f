#pragma once

class QAbstractItemView;

namespace velmora {

// Makes the item in focus of a single-choice list or grid the chosen one: wherever its current
// item moves (the keyboard's focus landing on it, an arrow key, a row taken away beside it), that
// item is chosen with it, so a command that acts on the chosen item never meets a framed item that
// is not chosen.
void keepCurrentChosen(QAbstractItemView* view);

}  // namespace velmora
