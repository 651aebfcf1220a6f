#pragma once
#include <functional>

namespace velmora {
class Prompter;
}

namespace velmora::filter {

class FilterDocument;

// Whether a filter window over `document` may close now: what is unwritten is written beside the
// window first (no input is taken meanwhile), then `mayClose` asks about a write that failed.
// `closing` marks the window's close under way: a close that still arrives meanwhile is refused
// instead of running inside the first one.
bool closeAfterWrite(bool& closing, FilterDocument* document, Prompter& prompter, const std::function<bool()>& mayClose);

}  // namespace velmora::filter
