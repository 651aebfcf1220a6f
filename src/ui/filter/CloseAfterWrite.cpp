/*
 * Lets a pending write finish before asking about closing, while the caller's flag turns nested
 * calls away.
 */
#include "ui/filter/CloseAfterWrite.h"

#include "app/workspace/FilterDocument.h"

namespace velmora::filter {

bool closeAfterWrite(bool& closing, FilterDocument* document, Prompter& prompter, const std::function<bool()>& mayClose) {
  if (closing) return false;
  closing = true;
  if (document) document->letWriteFinish(prompter);
  const bool may = mayClose();
  // Cleared after a refusal too, so that a later close can ask again.
  closing = false;
  return may;
}

}  // namespace velmora::filter
