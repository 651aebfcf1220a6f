#pragma once
#include <QtGlobal>
#include <vector>

namespace velmora {

struct FigHistory;

// Which draws a frequency pick counts over (the range window's three options).
struct DrawRange {
  enum class Kind { All, IssueRange, Latest } kind = Kind::All;
  qint64 first = 0;   // IssueRange: first and last issue, both included
  qint64 last = 0;
  qint64 latest = 0;  // Latest: how many of the newest draws
};

// How often each number 1..30 occurs among the five numbers of the draws in the range
// (index 0 unused). Computed over the in-memory history.
std::vector<qint64> countInRange(const FigHistory& fig, const DrawRange& range);

// The numbers 1..poolSize ordered by frequency in the range: most frequent first when `high`,
// least frequent first otherwise; equal counts in ascending number order.
std::vector<int> frequencyOrder(const FigHistory& fig, int poolSize, const DrawRange& range, bool high);

// The numbers 1..poolSize whose omission count after the newest draw is at least (`high`) or at
// most the threshold, ascending. Empty when there is no draw.
std::vector<int> omissionMatches(const FigHistory& fig, int poolSize, int threshold, bool high);

}  // namespace velmora
