/*
 * Builds a compound-effect script in memory and renders it as text or as binary from the same
 * data. The builder calls append to one ordered list, so declarations and commands come out in the
 * order they were called. An emitter also goes into a table of its own, and its position there is
 * the slot number that binary records carry. Emitter names are turned into slots when the binary
 * form is made, so a command may be added before its emitter is declared.
 */
#include "tools/fxwriter/CfxScriptFile.h"

#include <cstdio>
#include <fstream>
#include <strings.h>

namespace {

// text() picks the declaration form by this id alone, so an ordinary command must not use it or
// its name and numbers would go unprinted.
constexpr int32_t kDeclaration = 40;
constexpr int32_t kEndMark = 1;

// Nine significant digits are enough for a float to survive the trip through text: 0.1f becomes
// 0.100000001 and reads back as the same value.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    // Binary mode keeps the "\r\n" that text() has already written from becoming "\r\r\n" on
    // Windows. If the file can't be opened the stream is in a failed state, the write does nothing
    // and the result is false.
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

} // namespace

CfxScriptWriter& CfxScriptWriter::emitter(const std::string& name, const std::string& path,
                                          const FxFileDesc& file) {
    m_emitters.push_back({name, path, file});
    CfxLine line;
    line.id = kDeclaration;
    line.emitter = name;
    // The colon belongs to the stored text, so the binary form counts it too: the path "a.ffx" is
    // stored with length 6.
    line.text = ":" + path;
    line.storesText = true;
    m_lines.push_back(line);
    return *this;
}

CfxScriptWriter& CfxScriptWriter::floats(const std::string& emitter, const std::string& name, int32_t id,
                                         std::vector<float> values) {
    CfxLine line;
    line.id = id;
    line.name = name;
    line.emitter = emitter;
    line.floats = std::move(values);
    m_lines.push_back(line);
    return *this;
}

CfxScriptWriter& CfxScriptWriter::ints(const std::string& emitter, const std::string& name, int32_t id,
                                       std::vector<int32_t> values) {
    CfxLine line;
    line.id = id;
    line.name = name;
    line.emitter = emitter;
    line.ints = std::move(values);
    m_lines.push_back(line);
    return *this;
}

CfxScriptWriter& CfxScriptWriter::plain(const std::string& emitter, const std::string& name, int32_t id) {
    // No floats and no ints: the text shows the bare name, while the binary record carries six
    // zero parameters.
    return floats(emitter, name, id, {});
}

CfxScriptWriter& CfxScriptWriter::loadSound(const std::string& entry) {
    CfxLine line;
    line.id = 36;
    line.name = "LoadSnd";
    line.text = entry;
    line.storesText = true;
    m_lines.push_back(line);
    return *this;
}

CfxScriptWriter& CfxScriptWriter::bone(const std::string& emitter, int which, const std::string& boneName,
                                       int32_t index) {
    CfxLine line;
    // Any value of which other than 1 selects the second bone.
    line.id = which == 1 ? 18 : 19;
    line.name = which == 1 ? "Bone1" : "Bone2";
    line.emitter = emitter;
    line.ints = {index};
    // Name and index are both kept because the two forms differ: text() prints the name in place
    // of the numbers, and with storesText false binary() writes the index and no name.
    line.text = boneName;
    m_lines.push_back(line);
    return *this;
}

int CfxScriptWriter::slotOf(const std::string& emitter) const {
    for (size_t i = 0; i < m_emitters.size(); ++i) {
        // With duplicate names the first declaration wins. An undeclared name gives -1, the same
        // value binary() writes for a command with no emitter.
        if (strcasecmp(m_emitters[i].name.c_str(), emitter.c_str()) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string CfxScriptWriter::text() const {
    std::string out;
    for (const CfxLine& line : m_lines) {
        if (line.id == kDeclaration) {
            out += line.emitter + " " + line.text + "\r\n";
            continue;
        }
        if (!line.emitter.empty()) {
            out += line.emitter + " ";
        }
        out += line.name;
        if (!line.text.empty()) {
            out += " " + line.text;
        } else {
            for (float value : line.floats) {
                out += " " + number(value);
            }
            for (int32_t value : line.ints) {
                out += " " + std::to_string(value);
            }
        }
        out += "\r\n";
    }
    return out;
}

std::vector<uint8_t> CfxScriptWriter::binary() const {
    FxTypePart out;
    out.raw("#").i32(static_cast<int32_t>(m_emitters.size()));
    for (const Declared& declared : m_emitters) {
        const std::vector<uint8_t> file = encodeFxFile(declared.file);
        out.raw(std::string(file.begin(), file.end()));
    }
    // The count includes the end mark written after the loop, so three lines are stored as 4.
    out.i32(static_cast<int32_t>(m_lines.size() + 1));
    for (const CfxLine& line : m_lines) {
        out.i32(line.id).i32(line.emitter.empty() ? -1 : slotOf(line.emitter));
        // A record has room for three floats and three ints; missing ones are filled with zero,
        // and values past the third appear in the text form alone.
        for (size_t k = 0; k < 3; ++k) {
            out.f32(k < line.floats.size() ? line.floats[k] : 0.0f);
        }
        for (size_t k = 0; k < 3; ++k) {
            out.i32(k < line.ints.size() ? line.ints[k] : 0);
        }
        out.i32(line.storesText ? 1 : 0);
        if (line.storesText) {
            out.i32(static_cast<int32_t>(line.text.size())).raw(line.text);
        }
    }
    // The end mark has the same nine-word layout as a command, with no emitter and no text.
    out.i32(kEndMark).i32(-1).f32(0.0f).f32(0.0f).f32(0.0f).i32(0).i32(0).i32(0).i32(0);
    return out.bytes();
}

bool CfxScriptWriter::saveText(const std::string& path) const {
    const std::string data = text();
    return writeFile(path, data.data(), data.size());
}

bool CfxScriptWriter::saveBinary(const std::string& path) const {
    const std::vector<uint8_t> data = binary();
    return writeFile(path, data.data(), data.size());
}

std::string cfxListText(const std::vector<CfxListLine>& lines) {
    std::string text;
    for (const CfxListLine& line : lines) {
        text += line.mark + " " + std::to_string(line.id) + " " + line.file + "\r\n";
    }
    return text;
}
