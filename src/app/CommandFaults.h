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
// leaves it: the commands catch only the database failures they expect.
void tellUncaughtFailure(Prompter& prompter, std::exception_ptr failure);

}  // namespace velmora
