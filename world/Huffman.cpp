/*
 * Packs bytes as Huffman-coded nibbles and unpacks them again. CompressNibbles counts the nibbles,
 * merges the sixteen leaves into one tree, numbers it in pre-order and writes the nodes ahead of
 * the code bits. DecompressBlock reads the nodes into an array and walks it from node 0 for each
 * symbol, with a bit reader on the input and a nibble cursor on the output. Both directions rely
 * on the same node layout, so a change to one must be made to the other.
 */
#include "world/Huffman.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <string>
#include <tuple>

namespace {

// Free to serve as a mark because child numbers only run from 0 to 30.
constexpr int kLeafMark = 31;
constexpr int kSymbols = 16;
constexpr int kFieldBits = 5;
// A walk still on an inner node after this many steps gives the highest symbol.
constexpr int kMostSteps = 31;
constexpr int kStuckSymbol = 15;

struct Node {
    int a = kLeafMark;
    int b = 0;
    bool Leaf() const { return a == kLeafMark; }
};

// Bits most significant first across the bytes.
class BitReader {
public:
    BitReader(const uint8_t* data, int size, int position)
        : m_pData(data), m_iSize(size), m_iPosition(position) {}
    bool AtEnd() const { return m_iPosition >= m_iSize; }
    // Does no bounds check, so the caller asks AtEnd first or knows that the bits are there.
    int Bit() {
        const int bit = (m_pData[m_iPosition] & m_Mask) != 0 ? 1 : 0;
        m_Mask >>= 1;
        if (m_Mask == 0) {
            m_Mask = 0x80;
            ++m_iPosition;
        }
        return bit;
    }
    int Field(int bits) {
        int value = 0;
        for (int i = 0; i < bits; ++i) {
            value = value << 1 | Bit();
        }
        return value;
    }

private:
    const uint8_t* m_pData;
    int m_iSize;
    int m_iPosition;
    uint8_t m_Mask = 0x80;
};

class BitWriter {
public:
    void Bit(int bit) {
        if (m_iUsed % 8 == 0) {
            m_Bytes.push_back(0);
        }
        if (bit != 0) {
            m_Bytes.back() |= static_cast<uint8_t>(0x80 >> (m_iUsed % 8));
        }
        ++m_iUsed;
    }
    void Field(int value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            Bit(value >> i & 1);
        }
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    int m_iUsed = 0;
};

// The tree of the block: false when an inner node names a child beyond the nodes.
bool readTree(const uint8_t* input, std::array<Node, CHuffman::kNodeCount>& nodes) {
    // 31 nodes of 10 bits are 310 bits, within the 312 of the 39 bytes, so the reads need no end
    // check.
    BitReader bits(input, CHuffman::kTreeBytes, 0);
    for (Node& node : nodes) {
        node.a = bits.Field(kFieldBits);
        node.b = bits.Field(kFieldBits);
        // Only b needs the range test: a is five bits wide and not 31 here, so it is at most 30.
        if (!node.Leaf() && node.b >= CHuffman::kNodeCount) {
            return false;
        }
    }
    return true;
}

// A node of the encoder's tree: a leaf's symbol, or its two children.
struct BuildNode {
    int symbol = -1;
    int zero = -1;
    int one = -1;
};

// Pre-order numbers and codes of the tree under index.
void number(const std::vector<BuildNode>& tree, int index, std::vector<Node>& out,
            std::array<std::string, kSymbols>& codes, const std::string& code) {
    const int me = static_cast<int>(out.size());
    out.emplace_back();
    const BuildNode& node = tree[static_cast<size_t>(index)];
    if (node.symbol >= 0) {
        out[static_cast<size_t>(me)] = {kLeafMark, node.symbol};
        codes[static_cast<size_t>(node.symbol)] = code;
        return;
    }
    const int zero = static_cast<int>(out.size());
    number(tree, node.zero, out, codes, code + "0");
    const int one = static_cast<int>(out.size());
    number(tree, node.one, out, codes, code + "1");
    // The second child's number is known only once the whole first subtree is numbered, so the
    // node is filled in last, and by index, since out may have reallocated meanwhile.
    out[static_cast<size_t>(me)] = {zero, one};
}

} // namespace

int NibbleCursor::Read() {
    if (m_iPosition >= m_iLength) {
        return 0;
    }
    const int value = (m_pData[m_iPosition] & m_Mask) >> m_iShift;
    Step();
    return value;
}

void NibbleCursor::Write(int nibble) {
    if (m_iPosition >= m_iLength) {
        return;
    }
    m_pData[m_iPosition] =
        static_cast<uint8_t>((m_pData[m_iPosition] & ~m_Mask) | ((nibble << m_iShift) & m_Mask));
    Step();
}

// Mask and shift alternate between 0xF0 with 4 and 0x0F with 0; coming back to 4 means both halves
// of the byte are done.
void NibbleCursor::Step() {
    m_Mask = static_cast<uint8_t>(~m_Mask);
    m_iShift = 4 - m_iShift;
    if (m_iShift == 4) {
        ++m_iPosition;
    }
}

int CHuffman::DecompressBlock(const uint8_t* input, int inputSize, uint8_t* output, int outputSize) {
    if (input == nullptr || output == nullptr || inputSize < kSmallestBlock || outputSize <= 0) {
        return 0;
    }
    std::array<Node, kNodeCount> nodes;
    if (!readTree(input, nodes)) {
        return 0;
    }
    BitReader bits(input, inputSize, kTreeBytes);
    NibbleCursor out(output, outputSize);
    for (int i = 0; i < 2 * outputSize; ++i) {
        int node = 0;
        int steps = 0;
        // The step limit ends a walk through a tree whose children loop back. A leaf at the root
        // takes no bits at all.
        while (!nodes[static_cast<size_t>(node)].Leaf() && steps < kMostSteps) {
            // Running out fails the block, though symbols already decoded stay in the output.
            if (bits.AtEnd()) {
                return 0;
            }
            const Node& inner = nodes[static_cast<size_t>(node)];
            node = bits.Bit() == 0 ? inner.a : inner.b;
            ++steps;
        }
        const Node& last = nodes[static_cast<size_t>(node)];
        out.Write(last.Leaf() ? (last.b & 0x0F) : kStuckSymbol);
    }
    return 1;
}

std::vector<uint8_t> CHuffman::CompressNibbles(const uint8_t* input, int size) {
    std::array<int, kSymbols> counts{};
    NibbleCursor in(input, size);
    for (int i = 0; i < 2 * size; ++i) {
        ++counts[static_cast<size_t>(in.Read())];
    }
    // Every symbol is a leaf, so that the tree always has its 31 nodes; ties go to the older node.
    std::vector<BuildNode> tree;
    using Entry = std::tuple<int, int>; // count, node index
    // Lowest count on top, then lowest node index. Sixteen leaves and 15 merges make the 31 nodes.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    for (int s = 0; s < kSymbols; ++s) {
        tree.push_back({s, -1, -1});
        heap.emplace(counts[static_cast<size_t>(s)], s);
    }
    while (heap.size() > 1) {
        const auto [firstCount, first] = heap.top();
        heap.pop();
        const auto [secondCount, second] = heap.top();
        heap.pop();
        tree.push_back({-1, first, second});
        heap.emplace(firstCount + secondCount, static_cast<int>(tree.size()) - 1);
    }
    std::vector<Node> numbered;
    std::array<std::string, kSymbols> codes;
    number(tree, std::get<1>(heap.top()), numbered, codes, "");
    BitWriter out;
    for (const Node& node : numbered) {
        out.Field(node.a, kFieldBits);
        out.Field(node.b, kFieldBits);
    }
    out.Bit(0); // the 39th byte's last two bits
    out.Bit(0);
    NibbleCursor again(input, size);
    for (int i = 0; i < 2 * size; ++i) {
        for (const char bit : codes[static_cast<size_t>(again.Read())]) {
            out.Bit(bit == '1' ? 1 : 0);
        }
    }
    std::vector<uint8_t>& bytes = out.Bytes();
    // An empty input writes only the 39 tree bytes; the zero byte added here brings it up to the
    // least size DecompressBlock accepts.
    if (bytes.size() < kSmallestBlock) {
        bytes.resize(kSmallestBlock, 0);
    }
    return bytes;
}
