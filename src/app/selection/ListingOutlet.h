#pragma once
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>

#include "app/selection/ListingRequest.h"

namespace velmora {

// Where the main window's listing requests go: whoever lists combinations sets its handler here,
// with itself as the taker; the handler is cleared when the taker clears it or is destroyed. One
// taker at a time: a later one replaces it. The listing commands are usable only while there is one.
class ListingOutlet : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool available READ available NOTIFY availableChanged)

 public:
  using Handler = std::function<void(const ListingRequest&)>;

  explicit ListingOutlet(QObject* parent = nullptr) : QObject(parent) {}

  void setHandler(QObject* taker, Handler handler);
  void clearHandler(const QObject* taker);
  bool available() const { return taker_ && bool(handler_); }

  // Hands `r` to the handler, when there is one, and notes where the listing's numbers came from
  // either way.
  void send(const ListingRequest& r);
  // Whether the last listing combined the simulation's result: a listing of the result says so,
  // a five-number listing of the selection says not, a six-number one leaves it as it was.
  bool lastFromSimulation() const { return lastFromSimulation_; }
  // A new main window: no listing yet.
  void forgetLast() { lastFromSimulation_ = false; }

 Q_SIGNALS:
  void availableChanged(bool available);

 private:
  QPointer<QObject> taker_;
  const QObject* takerKey_ = nullptr;
  Handler handler_;
  QMetaObject::Connection takerGone_;
  bool lastFromSimulation_ = false;
};

}  // namespace velmora
