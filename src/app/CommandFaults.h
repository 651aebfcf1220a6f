#pragma once
#include <QString>
#include <exception>

namespace velmora {

class Prompter;

// What the player is told of a failure that no command caught: a database failure (DbError) in
// its own words; running out of memory as such ("内存不足…"); anything else is a fault of the
// program, which is logged for its developer and told as an internal error, never as a database
// failure.
QString uncaughtFailureMessage(std::exception_ptr failure);

// Tells the player of `failure` through `prompter`. Every command reaches this when a failure
// leaves it: the commands catch only the database failures they expect. Nothing leaves it: a
// failure that cannot be told (no memory for its box) is written to the log, and so is one that
// comes while another failure's box is open, which is not stacked on it; the program goes on.
void tellUncaughtFailure(Prompter& prompter, std::exception_ptr failure) noexcept;

}  // namespace velmora
