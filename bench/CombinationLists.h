#pragma once
#include "domain/TicketList.h"

namespace velmora::bench {

// All C(30,5) = 142,506 combinations in lexicographic order: the largest five-number list.
inline TicketList allOf30() {
  TicketList list;
  list.reserve(142506);
  quint8 n[5];
  for (n[0] = 1; n[0] <= 26; ++n[0])
    for (n[1] = n[0] + 1; n[1] <= 27; ++n[1])
      for (n[2] = n[1] + 1; n[2] <= 28; ++n[2])
        for (n[3] = n[2] + 1; n[3] <= 29; ++n[3])
          for (n[4] = n[3] + 1; n[4] <= 30; ++n[4]) list.append(n);
  return list;
}

}  // namespace velmora::bench
