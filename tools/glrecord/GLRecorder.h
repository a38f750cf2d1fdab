#pragma once
// A recorder of the OpenGL calls a program makes, for measuring a renderer against the GL work it
// issues. Linked into a program as objects (never through a static archive, whose members a shared GL
// library could win over), it defines the GL entry points that the Direct3D 8 stand-in's GL back end
// calls: each passes the call on to the GL library, and while a recording runs keeps it too, with the
// bytes its pointers point at (vertex and index data, texels, uniforms, mapped buffer ranges). A
// replay makes the same calls again, in order, straight to the GL library, on the same context.
//
// The replay uses the GL object names of the recording, so a recording in which objects were created
// or deleted cannot be replayed (spoiled()); queries are passed on and not kept. Read-backs are replayed
// into a buffer of the recording.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GLRecording {
public:
    // The calls again, in order, on the current context.
    void replay() const;
    size_t callCount() const { return m_Calls.size(); }
    // Bytes kept for the calls' pointers.
    size_t dataBytes() const { return m_DataBytes; }
    // The first call that created or deleted a GL object while recording; empty when none did.
    const std::string& spoiledBy() const { return m_SpoiledBy; }
    bool spoiled() const { return !m_SpoiledBy.empty(); }

    void add(std::function<void()> call) { m_Calls.push_back(std::move(call)); }
    // A copy of `size` bytes at `data`, alive as long as the recording.
    const uint8_t* keep(const void* data, size_t size);
    void spoil(const char* name) {
        if (m_SpoiledBy.empty()) {
            m_SpoiledBy = name;
        }
    }

private:
    std::vector<std::function<void()>> m_Calls;
    std::vector<std::unique_ptr<uint8_t[]>> m_Data;
    size_t m_DataBytes = 0;
    std::string m_SpoiledBy;
};

// Starts keeping the program's GL calls (a recording already running is dropped).
void glRecordStart();
// Ends the recording and hands it over; null when none was running.
std::unique_ptr<GLRecording> glRecordStop();
