/*
 * Turns the bytes of a menu file into a tree of items. Read checks the header and seeks to the
 * first record, then ReadList and ReadItem call each other down the tree, sharing one read
 * position that only moves forward. Each failed check goes through Fail, whose false ends the
 * whole reading while the items stored so far remain.
 */
#include "ui/MenuFile.h"

#include "engine/LittleEndian.h"

#include <cstdio>
#include <cstring>

namespace {

// Positions within a record: the text at 8 takes 256 bytes up to 264, and the last field at 272
// ends at 276, the record size.
constexpr size_t kIdOffset = 4;
constexpr size_t kTextOffset = 8;
constexpr size_t kValueOffset = 264;
constexpr size_t kChildCountOffset = 268;
constexpr size_t kChildOffsetOffset = 272;

class MenuReader {
public:
    MenuReader(const uint8_t* data, size_t size, MenuFileContent& content)
        : m_pData(data), m_Size(size), m_Content(content) {}

    void Read() {
        // The size is tested first so that four bytes are there to read; null data comes with size
        // 0 and ends here.
        if (m_Size < 4 || readLeU32(m_pData) != kMenuFingerprint) {
            m_Content.status = MenuFileStatus::kBadFingerprint;
            return;
        }
        if (m_Size < kMenuHeaderSize) {
            Fail("header of %zu bytes", m_Size);
            return;
        }
        const int32_t count = readLeI32(m_pData + 4);
        if (!Seek(readLeI32(m_pData + 8), 0)) {
            return;
        }
        ReadList(count, 0, m_Content.items);
    }

private:
    template <typename... Args> bool Fail(const char* format, Args... args) {
        char text[160];
        std::snprintf(text, sizeof(text), format, args...);
        m_Content.status = MenuFileStatus::kDamaged;
        m_Content.fault = text;
        return false;
    }

    // Child lists only go forward: an offset before the end of the records read so far would read
    // them again, without end.
    bool Seek(int32_t offset, size_t notBefore) {
        // A negative offset would turn huge in the cast. One equal to the size passes, so a
        // 12-byte file with offset 12 and no items reads well.
        if (offset < 0 || static_cast<size_t>(offset) > m_Size) {
            return Fail("offset %d outside the file of %zu bytes", offset, m_Size);
        }
        if (static_cast<size_t>(offset) < notBefore) {
            return Fail("child offset %d points back before %zu", offset, notBefore);
        }
        m_Position = static_cast<size_t>(offset);
        return true;
    }

    bool ReadList(int32_t count, int depth, std::vector<MenuFileItem>& out) {
        for (int32_t i = 0; i < count; ++i) {
            if (!ReadItem(depth, out)) {
                return false;
            }
        }
        return true;
    }

    bool ReadItem(int depth, std::vector<MenuFileItem>& out) {
        if (m_iItems >= kMenuMaxItems) {
            return Fail("more than %d items", kMenuMaxItems);
        }
        // The position is never beyond the size, so this subtraction cannot wrap.
        if (m_Size - m_Position < kMenuRecordSize) {
            return Fail("record at %zu past the end of %zu bytes", m_Position, m_Size);
        }
        const uint8_t* record = m_pData + m_Position;
        // The zero must lie within the field, so a text has at most 255 bytes.
        const void* end = std::memchr(record + kTextOffset, 0, kMenuTextSize);
        if (!end) {
            return Fail("text of the record at %zu not terminated", m_Position);
        }
        MenuFileItem item;
        item.id = readLeI32(record + kIdOffset);
        item.text.assign(reinterpret_cast<const char*>(record + kTextOffset),
                         static_cast<const uint8_t*>(end) - (record + kTextOffset));
        item.value = readLeI32(record + kValueOffset);
        const int32_t children = readLeI32(record + kChildCountOffset);
        const int32_t childOffset = readLeI32(record + kChildOffsetOffset);
        out.push_back(std::move(item));
        ++m_iItems;
        m_Position += kMenuRecordSize;
        if (children == 0) {
            return true;
        }
        // Top-level items have depth 0, so a record at depth 31 may exist but not have children.
        if (depth + 1 >= kMenuMaxDepth) {
            return Fail("items nested deeper than %d levels", kMenuMaxDepth);
        }
        if (!Seek(childOffset, m_Position)) {
            return false;
        }
        // The item is stored already, so it survives a fault among its children. The next sibling
        // is read where they end.
        return ReadList(children, depth + 1, out.back().children);
    }

    const uint8_t* m_pData;
    size_t m_Size;
    MenuFileContent& m_Content;
    size_t m_Position = 0;
    int m_iItems = 0;
};

} // namespace

MenuFileContent readMenuFile(const uint8_t* data, size_t size) {
    MenuFileContent content;
    MenuReader(data, data ? size : 0, content).Read();
    return content;
}
