#pragma once
// The outgoing message that the request builders of the item and holder steps fill and hand to
// Model::SendMessageBuffer, which sends nothing in this client: a 22-byte head {int32 type at 0, int32
// value at 4, byte flag at 8}, then what the message adds.

#include <cstdint>
#include <vector>

class MessageBuffer {
public:
    static constexpr int kHeadSize = 22;

    // A new message of the head alone.
    void Start(int32_t type, int32_t value, uint8_t flag);
    void AppendU16(uint16_t value);
    void AppendI32(int32_t value);
    void AppendF32(float value);

    int32_t Length() const { return static_cast<int32_t>(m_Bytes.size()); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

extern MessageBuffer g_MessageBuffer;
