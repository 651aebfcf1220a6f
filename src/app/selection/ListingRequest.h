#pragma once
#include <QMetaType>
#include <vector>

namespace velmora {

// What a listing command combines, as the selection or the simulation hands it over: the one
// value the generation commands take.
struct ListingRequest {
  enum class Kind {
    Combinations,   // every five of the numbers
    BankerDrag,     // the bankers with every (5 - bankers) of the numbers
    Groups6,        // every six of the numbers
    BankerDrag6,    // the bankers with every (6 - bankers) of the numbers
  };
  Kind kind = Kind::Combinations;
  // The numbers to combine, in the order they are taken: the prediction of the simulation, or the
  // chosen (drag) numbers sorted ascending.
  std::vector<int> numbers;
  std::vector<int> bankers;
  // How many numbers the listing combines (the ball count of the simulation, or all chosen numbers).
  int listingSize = 0;
  // The predictions of a multi-ticket batch that just ended, each a ticket row; only the listing
  // that follows the batch gets them.
  std::vector<std::vector<int>> multiTicketRows;
  bool fromSimulation = false;

  bool operator==(const ListingRequest&) const = default;
};

}  // namespace velmora

Q_DECLARE_METATYPE(velmora::ListingRequest)
