#pragma once

class QWidget;

namespace velmora::filter {

class FilterDocument;

// Before a filter window closes: lets the write of what `document` has not written yet finish on
// its own connection while the window keeps painting (a step over all six-number groups takes
// seconds to write). After half a second a progress dialog shows, whose button lets the player
// stay in the window instead. Returns false when the player chose to stay; true when nothing is
// pending any more or the write failed (the controller then tells and asks).
bool letWriteFinish(FilterDocument* document, QWidget* parent);

}  // namespace velmora::filter
