#include <gtest/gtest.h>

#include <QObject>
#include <vector>

#include "app/selection/ListingOutlet.h"

using namespace velmora;

// Whether the last listing combined the simulation's result: set by a listing of the result,
// cleared by a five-number listing of the selection, left alone by a six-number one; noted
// whether or not a handler takes the request.
TEST(ListingOutlet, NotesWhereTheLastListingCameFrom) {
  using Kind = ListingRequest::Kind;
  struct Case {
    Kind kind;
    bool fromSimulation;
    bool before, after;
  } cases[] = {
      {Kind::Combinations, true, false, true},  {Kind::BankerDrag, true, false, true},
      {Kind::Combinations, false, true, false}, {Kind::BankerDrag, false, true, false},
      {Kind::Groups6, false, true, true},       {Kind::BankerDrag6, false, true, true},
      {Kind::Groups6, false, false, false},
  };
  for (bool withHandler : {false, true}) {
    for (const Case& c : cases) {
      ListingOutlet outlet;
      QObject taker;
      std::vector<ListingRequest> got;
      if (c.before) outlet.send(ListingRequest{Kind::Combinations, {}, {}, 0, {}, true});
      if (withHandler) outlet.setHandler(&taker, [&](const ListingRequest& r) { got.push_back(r); });
      ListingRequest r;
      r.kind = c.kind;
      r.fromSimulation = c.fromSimulation;
      outlet.send(r);
      EXPECT_EQ(outlet.lastFromSimulation(), c.after) << int(c.kind) << " " << c.fromSimulation << " " << withHandler;
      EXPECT_EQ(got.size(), withHandler ? 1u : 0u);
      outlet.forgetLast();
      EXPECT_FALSE(outlet.lastFromSimulation());
    }
  }
}
