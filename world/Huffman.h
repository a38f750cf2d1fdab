#pragma once
// The nibble Huffman code of the plants file: a block is a 39-byte code tree (31 nodes of two 5-bit
// fields, most significant bit first; node 0 the root; a first field of 31 marks a leaf whose symbol is
// the low four bits of the second field, otherwise the fields are the children for bit 0 and bit 1)
// followed by the code bits. Decoded symbols fill a byte buffer two to a byte, high nibble first.

#include <cstdint>
#include <vector>

// A cursor over nibbles of a byte buffer, high nibble first; reading past the end gives 0, writing past
// it is dropped.
class NibbleCursor {
public:
    NibbleCursor(uint8_t* data, int length) : m_pData(data), m_iLength(length) {}
    NibbleCursor(const uint8_t* data, int length) : m_pData(const_cast<uint8_t*>(data)), m_iLength(length) {}

    int Read();
    void Write(int nibble);

private:
    void Step();

    uint8_t* m_pData;
    int m_iLength;
    int m_iPosition = 0;
    uint8_t m_Mask = 0xF0;
    int m_iShift = 4;
};

class CHuffman {
public:
    static constexpr int kNodeCount = 31;
    static constexpr int kTreeBytes = 39;
    static constexpr int kSmallestBlock = 40;

    // Decodes 2 x outputSize symbols into the output; 1 on success, 0 when an argument is missing or
    // out of range, the tree names a child that does not exist, or the code bits run out.
    static int DecompressBlock(const uint8_t* input, int inputSize, uint8_t* output, int outputSize);
    // The block of the size bytes' nibbles (high nibble first): the tree of their frequencies, numbered
    // in pre-order, then each nibble's code; at least 40 bytes.
    static std::vector<uint8_t> CompressNibbles(const uint8_t* input, int size);
};
