#pragma once
// The logic probe's script: one command per line, words separated by blanks, '#' starts a comment.
//   creature ID TYPE X Y Z        a creature of that type at the position (ID 65201 is the local player)
//   velocity ID VX VY VZ [TURN]   its velocity in units per second and turn rate in pi radians per second
//   frames N SECONDS              N frames of that length: the game time advances, every creature steps
//   record ID                     its 29-byte position record in hexadecimal
//   print ID                      its position, heading, velocity, sub-steps and animation time
//   actions FIRST LAST            the loaded actions in that range: category, steps, handlers, costs
//   grant ID STEPID               gives the creature an instance of the step
//   step ID STEPID [P0 P1 P2]     executes the creature's instance of the step (its default instance
//                                 when it has none) at the game time: 0 ran, 500 refused
//   combat ID on|off              enters or leaves combat mode
//   request ID                    its request slot
//   pools ID H P M                the current health, physical and mental fatigue (their maxima too)
//   skills                        every skill with its sub-skills, their items and steps
//   granted TYPE LEVEL            the steps a local character of that race is granted with the
//                                 fighting skills 3 to 7 at that level (and skill 0 as every model)
//   item ID                       the item preset of that id
//   stats ID LEVEL S D C P I W CH  the level and the seven attribute bases (totals recomputed)
//   learn ID SKILL LEVEL          gives the creature a skill at the level with its level steps
//   give ID PRESET THING          a thing of the preset with that id into the creature's backpack
//   equip ID THING                from the backpack: the requirement test, then the slots
//   unequip ID THING              takes a worn thing off into the backpack
//   bonuses PRESET THING          the bonuses that a thing of the preset with that id gives
//   wear ID                       the creature's slots, things, attributes, armour and fighting skill
//   earn ID REPORT KIND EARNED C1 C2 C3  the server's earnings record read on the creature; its cash
//   received ID THING PRESET CONDITION   the server's new-thing record read on the creature
//   weights ID S D C P I W CH     the experience weights of the seven attributes
//   experience ID TOTAL           the experience total the server gives; its gain is counted
//   derived ID                    the level, attributes and derived stats
//   load ID                       the load factor, with the overload text armed as a new cycle does
//   preset ID PRESET              gives the creature the model preset and prints what it took
//   races                         every loaded race: name, meshes, start parameters, skills and text
//   creation TYPE                 the local player becomes a fresh character of that race; prints the
//                                 14 start values and the points left
//   adjust PARAMETER AMOUNT       spends (or gives back) creation points on a start value
//   state ID                      its step, step timer, turning, queued and pending steps, approach target
//   ground ID 0|1                 whether a floor supports the creature
//   approach ID TARGET PENDING    the creature to walk up to (or turn to) and the step to run there
//   crowd N SECONDS               N wolves on a ring around the local player, each given a queued walk
//                                 move along the ring every 0.4 s, stepped in frames of 1/60 s; their
//                                 positions every 2 s
//   die LEVEL TOTAL LEFT          the local player's client creature dies at that level with that
//                                 experience total and experience left: the penalty and what remains
//   pile ID X Y Z PRESET THING    a pile in the world holding one thing of the preset
//   invited ID PARTNER NAME       the server's trade messages, written by our trade writers and read for
//   answered ID PARTNER NAME yes|no  the creature: an invitation (96), the answer to one (97), the
//   partneroffer ID STATE CASH [THING PRESET CONDITION]...  partner's offer (98), its acceptance (100),
//   accepted ID DONE STATE        a cancellation (107) and the answers to the trade steps (packets 101
//   cancelled ID REASON           to 106: RESULT, or ERROR STATE for 103, ERROR DONE STATE for 105)
//   confirm ID TYPE RESULT [..]
//   offer ID THING                the trade's offer operations: a thing of the backpack, the cash
//   offercash ID A B C
//   cash ID A B C                 sets the creature's three cash amounts
//   trade ID                      the open trade, the pending partner, the backpack and the cash
//   place ID X Y Z                puts the creature at the position
//   sectors ID                    the demo's sector contents packets (108) for the creature's sector grid
//   structure ID                  the player logic's frame step: the structure under the creature becomes
//                                 its structure in use; the pending sector query
//   enter ID RESULT               the server's answer to entering a structure (73): the demo's shop
//   fame ID FAME                  sets the creature's fame
//   tavernoffer ID RESULT         the tavern's answers: the offer (89), a reserved room (88: RESULT
//   reserve ID RESULT [Q A B C]   QUALITY CASH), an upgrade (90: RESULT CASH QUALITY), a thing put in
//   upgrade ID RESULT [A B C Q]   (92) or taken out (91), leaving (87)
//   tavernput ID RESULT
//   tavernget ID RESULT
//   tavernquit ID RESULT
//   contents ID Q LIST CONT [THING PRESET CONDITION]...  a piece of the tavern's contents (86)
//   tavern ID                     the tavern request mark, the room and its lists
//   influence ID                  the creature's Zezereza'v Iredu Deru influence flag
//   login                         a local player reads the demo's character list, player record and
//                                 own character (our writers) and is printed
//   appearance ID                 the creature reads a grey wolf's appearance record
// the combat commands of ProbeCombat.h (mesh, blade, cfx, presets, hits, shots, condition) and the
// client's local player of ProbeLife.h (client, clientwalk, clientframes, clientprint, blow, clientdie,
// respawn, clientgive, clientwear, resetitems).
// Unknown commands and bad arguments are reported on the output and skipped.

#include "tools/logicprobe/ProbeCombat.h"
#include "tools/logicprobe/ProbeCrowd.h"
#include "tools/logicprobe/ProbeLife.h"

#include <cstdio>
#include <istream>
#include <string>

class OfflineWorld;

class ProbeScript {
public:
    ProbeScript(OfflineWorld& world, FILE* out)
        : m_World(world), m_pOut(out), m_Crowd(world, out), m_Combat(world, out), m_Life(world, out) {}

    // Runs every line; the number of lines that failed.
    int Run(FILE* script);
    // Runs one line; false when it failed.
    bool RunLine(const std::string& line);

private:
    bool RunActionCommand(const std::string& command, std::istream& words);

    OfflineWorld& m_World;
    FILE* m_pOut;
    ProbeCrowd m_Crowd;
    ProbeCombat m_Combat;
    ProbeLife m_Life;
};

// The creature-type tables as the world logic read them.
void printCreatureTypes(const OfflineWorld& world, FILE* out);
