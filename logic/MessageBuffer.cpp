/*
 * Builds one outgoing message at a time in a shared byte vector: Start discards the previous
 * message and writes a new head, and the appends then add little-endian fields behind it.
 */
#include "logic/MessageBuffer.h"

#include "engine/LittleEndian.h"

MessageBuffer g_MessageBuffer;

void MessageBuffer::Start(int32_t type, int32_t value, uint8_t flag) {
    // Bytes 9 to 21 of the head stay zero.
    m_Bytes.assign(kHeadSize, 0);
    writeLeI32(m_Bytes.data(), type);
    writeLeI32(m_Bytes.data() + 4, value);
    m_Bytes[8] = flag;
}

void MessageBuffer::AppendU16(uint16_t value) {
    m_Bytes.push_back(static_cast<uint8_t>(value));
    m_Bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void MessageBuffer::AppendI32(int32_t value) {
    m_Bytes.resize(m_Bytes.size() + 4);
    writeLeI32(m_Bytes.data() + m_Bytes.size() - 4, value);
}

void MessageBuffer::AppendF32(float value) {
    m_Bytes.resize(m_Bytes.size() + 4);
    writeLeF32(m_Bytes.data() + m_Bytes.size() - 4, value);
}
