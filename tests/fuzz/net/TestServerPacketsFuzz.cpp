// Arbitrary bytes as one data message of a client through the test server's parser and scenario
// "basic": the parser never reads past the message, the log's description of a new-character record
// neither, and every answer the scenario builds carries the four unread bytes and a type byte, and every
// record for the extended report its type byte.

#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ClientPackets.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testserver::BasicScenario* scenario = new testserver::BasicScenario;
    const testserver::Bytes message(data, data + size);
    testserver::ClientPacket packet;
    if (!testserver::parseClientPacket(message, packet)) {
        return 0;
    }
    testserver::describePacket(packet);
    if (packet.kind == testserver::ClientPacket::Kind::Command) {
        testserver::describeNewCharacter(packet.payload);
    }
    for (const testserver::Bytes& answer : scenario->answer(packet)) {
        if (answer.size() < 5) {
            __builtin_trap();
        }
    }
    for (const testserver::Bytes& record : scenario->post().takeReportRecords()) {
        if (record.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
