#pragma once
#include <vector>

#include "domain/TicketList.h"

namespace velmora::test {

using Rows = std::vector<std::vector<int>>;

// A ticket list as rows of numbers, for comparing with the rows a case expects.
inline Rows rowsOf(const TicketList& t) {
  Rows out;
  for (std::size_t r = 0; r < t.size(); ++r) out.emplace_back(t.row(r), t.row(r) + t.width);
  return out;
}

// The numbers from..to.
inline std::vector<int> numbersFromTo(int from, int to) {
  std::vector<int> v;
  for (int x = from; x <= to; ++x) v.push_back(x);
  return v;
}

}  // namespace velmora::test
