#pragma once

namespace velmora {

// Shows the busy cursor for as long as it lives; nests.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// For as long as it lives, a window that takes the player's answer is up: the normal pointer
// shows over it, whatever work waits meanwhile; the busy cursor comes back when it goes, if the
// work still goes on.
class AnswerPointer {
 public:
  AnswerPointer();
  ~AnswerPointer();
  AnswerPointer(const AnswerPointer&) = delete;
  AnswerPointer& operator=(const AnswerPointer&) = delete;
};

}  // namespace velmora
