/*
 * Turns an indented outline into a tree of menu items and the tree into the bytes of a menu file.
 * parseMenuOutline splits each line with parseLine and hangs the item below the last item one
 * level up; writeMenuFile puts the header first and lets Writer add the records recursively, so
 * that child offsets follow from the bytes written so far.
 */
#include "tools/uilayout/MenuWriter.h"

#include "tools/common/ByteSink.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace uilayout {

namespace {

constexpr uint32_t kFingerprint = 0x016D6975;
constexpr int32_t kHeaderSize = 12;
constexpr int32_t kRecordSize = 276;
constexpr size_t kTextSize = 256;
constexpr size_t kIndentPerLevel = 2;

struct Writer {
    ByteSink sink;
    int32_t nextId = 1;

    // Each record must add exactly kRecordSize bytes (4 + 4 + 256 + 4 + 4 + 4 = 276), because the
    // first child's offset is computed before the child is written. The first item stands at 12,
    // so its children begin at 288.
    void Items(const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            const int32_t own = static_cast<int32_t>(sink.size());
            sink.i32(0);
            sink.i32(nextId++);
            sink.text(item.text, kTextSize);
            sink.i32(item.value);
            sink.i32(static_cast<int32_t>(item.children.size()));
            sink.i32(item.children.empty() ? 0 : own + kRecordSize);
            Items(item.children);
        }
    }
};

// For "  Heal self 12" the indent of 2 gives level 1, the last blank splits off "12", and the text
// becomes "Heal self" without the blanks before the value.
bool parseLine(const std::string& line, size_t& level, MenuItem& item, std::string& error) {
    const size_t first = line.find_first_not_of(' ');
    if (first % kIndentPerLevel != 0) {
        error = "indent is not a multiple of two blanks";
        return false;
    }
    level = first / kIndentPerLevel;
    const size_t last = line.find_last_not_of(" \t\r");
    const size_t split = line.find_last_of(" \t", last);
    if (split == std::string::npos || split < first) {
        error = "no text before the value";
        return false;
    }
    const std::string value = line.substr(split + 1, last - split);
    char* end = nullptr;
    // strtol reports overflow only through errno, which it never clears; the range test serves
    // platforms where long has 64 bits.
    errno = 0;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || number < INT32_MIN || number > INT32_MAX) {
        error = "the last word is not a 32-bit integer value";
        return false;
    }
    item.value = static_cast<int32_t>(number);
    item.text = line.substr(first, line.find_last_not_of(" \t", split) + 1 - first);
    if (item.text.size() >= kTextSize) {
        error = "text longer than 255 bytes";
        return false;
    }
    return true;
}

} // namespace

bool parseMenuOutline(const std::string& outline, std::vector<MenuItem>& items, std::string& error) {
    items.clear();
    // The open item of each level: where the next deeper line goes.
    std::vector<std::vector<MenuItem>*> levels{&items};
    std::istringstream stream(outline);
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        size_t level = 0;
        MenuItem item;
        std::string fault;
        if (!parseLine(line, level, item, fault)) {
            error = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
        if (level >= levels.size()) {
            error = "line " + std::to_string(number) + ": indented more than one level below its parent";
            return false;
        }
        // Dropping the deeper levels before push_back matters: the push may move the siblings, and
        // pointers to their child lists would dangle. After a line of level 1 the list has three
        // entries, so the next line may be at level 2 at most.
        levels.resize(level + 1);
        levels[level]->push_back(std::move(item));
        levels.push_back(&levels[level]->back().children);
    }
    return true;
}

std::vector<uint8_t> writeMenuFile(const std::vector<MenuItem>& items) {
    Writer writer;
    writer.sink.u32(kFingerprint);
    writer.sink.i32(static_cast<int32_t>(items.size()));
    writer.sink.i32(kHeaderSize);
    writer.Items(items);
    return writer.sink.take();
}

std::vector<uint8_t> demoMenuFile() {
    std::vector<MenuItem> items;
    std::string error;
    parseMenuOutline(demoMenuOutline(), items, error);
    return writeMenuFile(items);
}

} // namespace uilayout
