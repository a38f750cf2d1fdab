#pragma once
// CProfile: a pair of polynomial curves A and B of five coefficients each over t, where t is the input
// (type 0) or its square root (type 1; any other type behaves as 0). Kept in the race records as a
// 68-byte little-endian record: curve A (8 floats, the first five used), curve B (8 floats), int32 type.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CMemFile;

class CProfile {
public:
    static constexpr size_t kRecordSize = 68;

    CProfile();
    explicit CProfile(int32_t type);
    virtual ~CProfile() = default;

    // Reads the record from the memory file's cursor; a short file leaves the rest of the record as it
    // was. Returns 0.
    int Read(CMemFile& file);
    // Reads the record from a stream; 1 on a short read (record unchanged), else 0.
    int ReadFile(FILE* file);
    // Writes the record; 1 when the stream refuses it, else 0.
    int Write(FILE* file) const;

    // Takes up to 68 bytes of a record over the current one and sets the transform from the type.
    void ReadRecord(const uint8_t* data, size_t size);
    void WriteRecord(uint8_t* out) const;

    // A(t).
    float Evaluate(float x);
    // A(t) + f x (B(t) - A(t)).
    float EvaluateBlend(float x, float f);
    // A(t) for t from the integer n, truncated to an integer.
    int EvaluateStep(int n);
    // The number of steps 1, 2, 3 ... whose values sum to at least the amount; -1 when a step adds
    // nothing, so the amount can never be reached.
    int StepsFor(int amount);

    float* CurveA() { return m_afCurveA; }
    float* CurveB() { return m_afCurveB; }
    int32_t Type() const { return m_iType; }

private:
    using Transform = float (*)(float);
    void ChooseTransform();
    float Polynomial(const float* coefficients, float t);

    float m_afCurveA[8] = {};
    float m_afCurveB[8] = {};
    int32_t m_iType = 0;
    // Evaluation state.
    float m_fSum = 0.0f;
    float m_fT = 0.0f;
    int32_t m_iIndex = 0;
    int32_t m_iStepCount = 0;
    float m_fPower = 0.0f;
    Transform m_pfnTransform = nullptr;
};
