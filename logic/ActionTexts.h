#pragma once
// The texts of the action handlers, byte for byte. "\140" is the grave accent (0x60).

namespace actiontext {

// Chat window, values (0, 0) unless stated.
constexpr char kFriends[] = "H's your friends.\n";
constexpr char kTownBlocks[] = "Zezereza'v Iredu Deru blocks you from doing that.\n";
constexpr char kOutOfRange[] = "Your target is out of range.\n";
constexpr char kInTown[] = "Your are in town.\n";
constexpr char kCannotEquip[] = "You cannot equip that.\n";
constexpr char kWrongWeapon[] = "Wrong weapon or armmo.\n";                          // values (0, 5)
constexpr char kReload[] = "Time to reload.\n";                                      // values (0, 2)
constexpr char kAmmunitionMismatch[] = "Ammunition not designed for this weapon.\n"; // values (0, 5)
constexpr char kNeedWeapon[] = "You need a weapon to equip ammo.\n";                 // values (0, 5)
constexpr char kEarned[] = "You\140ve earned %d.\n";                                 // values (2, 0)
constexpr char kGotThing[] = "You\140ve got %.16s.\n";                               // values (2, 0)
constexpr char kStrongerEffect[] =
    "Nie mozesz wykonac tej akcji gdyz zostala ona juz wykonana z wieksza moca\n";

// Debug output.
constexpr char kEarnInfoInvalid[] = "EARN_INFO packet is not valid !!!\n";
constexpr char kDestroyShoot[] = "Destroy Shoot\n";

// Standard output.
constexpr char kSendRequest[] = "Send request to %d  \n ";
constexpr char kSendActiveCharacter[] = "Send Active Character request  %d  \n ";
constexpr char kCharactersRequest[] = "Characters request\n";

} // namespace actiontext
