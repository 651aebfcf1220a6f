#include "app/selection/ListingOutlet.h"

namespace velmora {

void ListingOutlet::setHandler(QObject* taker, Handler handler) {
  const bool was = available();
  disconnect(takerGone_);
  taker_ = taker;
  takerKey_ = taker;
  handler_ = std::move(handler);
  if (taker) takerGone_ = connect(taker, &QObject::destroyed, this, [this, taker] { clearHandler(taker); });
  if (available() != was) Q_EMIT availableChanged(available());
}

void ListingOutlet::clearHandler(const QObject* taker) {
  // The guarded pointer is already null while its taker is being destroyed: the plain one tells
  // whose handler this is.
  if (!handler_ || taker != takerKey_) return;
  disconnect(takerGone_);
  taker_ = nullptr;
  takerKey_ = nullptr;
  handler_ = nullptr;
  Q_EMIT availableChanged(false);
}

void ListingOutlet::send(const ListingRequest& r) {
  if (r.fromSimulation)
    lastFromSimulation_ = true;
  else if (r.kind == ListingRequest::Kind::Combinations || r.kind == ListingRequest::Kind::BankerDrag)
    lastFromSimulation_ = false;
  if (!available()) return;
  // A copy: the handler may replace itself while it runs.
  const Handler handler = handler_;
  handler(r);
}

}  // namespace velmora
