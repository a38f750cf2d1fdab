#pragma once
// Faults of the world's messages themselves, before they are framed: a message cut at a byte of the
// seeded schedule, an update whose creature count is far beyond its records, a message of a type the
// client does not know, and a report record of an unknown type.

#include "tools/testserver/ServerFraming.h"

#include <functional>

namespace testserver {

struct MessageFaults {
    int truncatePercent = 0;  // the message is cut at a drawn byte after its type
    int badCountPercent = 0;  // an update's creature count becomes 0x7FFFFFFF
    int unknownPercent = 0;   // the message's type becomes one the client does not know
    int badRecordPercent = 0; // the next report carries a record of an unknown type (see unknownRecord)

    bool any() const {
        return truncatePercent > 0 || badCountPercent > 0 || unknownPercent > 0 || badRecordPercent > 0;
    }
};

// A report record of a type the client does not know: it ends the report.
Bytes unknownRecord();

// The message (as the client's ring holds it: four bytes, the type, the body) with the faults whose
// draw (0 to 99, from the schedule) falls below their chance; each fault draws once.
Bytes applyMessageFaults(Bytes message, const MessageFaults& faults, const std::function<int()>& draw);

} // namespace testserver
