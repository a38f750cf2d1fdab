#pragma once
// ActionStep: one step of an action, the 112-byte record of the ".akt" file and its handler. A step is
// addressed by its step id: the action number (0 to 511) shifted left by 4 plus the step index (0 to
// 15).

#include <cstdint>

class Action;
class ActionStep;
class ActionSubject;
class RecordReader;

// An action handler: runs the step on the subject with the step's int32 parameters and, for a step
// that arrived in a server message, a reader over that message's data (null for client steps). 0 when
// the step runs, 1 when it is refused.
using ActionHandler = int (*)(ActionSubject* subject, ActionStep* step, int32_t* params,
                              RecordReader* reader);

constexpr int kActionCount = 512;
constexpr int kStepsPerAction = 16;

constexpr int32_t stepId(int action, int index) {
    return action << 4 | index;
}

class ActionStep {
public:
    // CallHandler's answer for a step without a handler.
    static constexpr int kNoHandler = 600;
    static constexpr int kRecordSize = 112;
    static constexpr int kParameterCount = 20;
    static constexpr int kParameterOffset = 20;

    int32_t m_iIconIndex = 0; // offset 0
    float m_fCooldown = 0.5f; // seconds
    float m_fPhysicalCost = 0.0f;
    float m_fMentalCost = 0.0f;
    char* m_pszText = nullptr; // owned; the text record of the ".akt" file
    // Offsets 20 to 99: the handler family's parameters; Param(offset) reads one by record offset.
    float m_afParams[kParameterCount] = {};
    int32_t m_iHandlerIndex = 0;
    int32_t m_iStepId = 0;
    Action* m_pAction = nullptr;
    ActionHandler m_pfnHandler = nullptr;

    ActionStep() = default;
    ~ActionStep() { delete[] m_pszText; }
    ActionStep(const ActionStep&) = delete;
    ActionStep& operator=(const ActionStep&) = delete;

    // Runs the handler on the subject: its result, or 600 without a handler. reader is the server
    // message's data for a step that arrived from the server, null for a client step.
    int CallHandler(ActionSubject* subject, int32_t* params, RecordReader* reader = nullptr);
    // Prints the step's text to the chat window: the '%' section for the local player (performer 0),
    // the '&' section with the first '*' replaced by the performer's display name for another one,
    // then "\n"; both with the values (0, performer id). Nothing without a text.
    void PrintText(int32_t performerId) const;

    // The parameter at a record offset from 20 to 96 (a multiple of 4); 0 elsewhere.
    float Param(int offset) const {
        const int index = (offset - kParameterOffset) / 4;
        return offset % 4 == 0 && index >= 0 && index < kParameterCount ? m_afParams[index] : 0.0f;
    }
};
