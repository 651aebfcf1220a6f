#pragma once
#include "app/Prompter.h"
#include <QString>
#include <optional>

namespace velmora {

class ProfileList;

struct ProfileAnswer {
  QString name;
  QString storedPassword;  // empty, or the salted hash of the typed password
};

// Asks a profile name and the password twice, as both the new-profile and the user-name commands
// do. `ownSlot` is the slot whose own name is accepted (0 for a new profile). Returns nothing when
// the player gives an empty name or cancels it. A refused name is asked again with the typed text.
std::optional<ProfileAnswer> askProfileNameAndPassword(Prompter& prompter, const ProfileList& list, const QString& defaultName,
                                                       int ownSlot);

}  // namespace velmora
