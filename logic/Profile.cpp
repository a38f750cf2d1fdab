/*
 * Evaluates the race curves: the transform chosen by the type turns the input into t, which then
 * goes through a degree-four polynomial. The transform pointer must match m_iType, so whatever
 * changes the type has to call ChooseTransform again, as ReadRecord does. Evaluation works in
 * member fields, so even a plain lookup changes the object and one profile cannot serve two
 * threads at once.
 */
#include "logic/Profile.h"

#include "engine/LittleEndian.h"
#include "engine/MemFile.h"
#include "logic/LogNothing.h"
#include "logic/Truncate.h"

#include <cmath>
#include <cstring>

namespace {

float identity(float x) {
    return x;
}
float squareRoot(float x) {
    return std::sqrt(x);
}

} // namespace

CProfile::CProfile() : CProfile(0) {}

CProfile::CProfile(int32_t type) : m_iType(type) {
    for (int i = 0; i < 5; ++i) {
        m_afCurveA[i] = 0.2f;
        m_afCurveB[i] = 0.3f;
    }
    ChooseTransform();
}

void CProfile::ChooseTransform() {
    m_pfnTransform = m_iType == 1 ? squareRoot : identity;
}

void CProfile::ReadRecord(const uint8_t* data, size_t size) {
    uint8_t record[kRecordSize];
    // The current values are written out first and the new bytes laid over them: 40 bytes replace
    // curve A and the first two floats of B and keep the rest.
    WriteRecord(record);
    std::memcpy(record, data, size < kRecordSize ? size : kRecordSize);
    for (int i = 0; i < 8; ++i) {
        m_afCurveA[i] = readLeF32(record + 4 * i);
        m_afCurveB[i] = readLeF32(record + 32 + 4 * i);
    }
    m_iType = readLeI32(record + 64);
    ChooseTransform();
}

void CProfile::WriteRecord(uint8_t* out) const {
    for (int i = 0; i < 8; ++i) {
        writeLeF32(out + 4 * i, m_afCurveA[i]);
        writeLeF32(out + 32 + 4 * i, m_afCurveB[i]);
    }
    writeLeI32(out + 64, m_iType);
}

int CProfile::Read(CMemFile& file) {
    uint8_t record[kRecordSize];
    const int size = file.Read(record, static_cast<int>(kRecordSize));
    ReadRecord(record, static_cast<size_t>(size));
    return 0;
}

int CProfile::ReadFile(FILE* file) {
    uint8_t record[kRecordSize];
    if (file == nullptr || std::fread(record, 1, kRecordSize, file) != kRecordSize) {
        LogNothing("Bad date (CProfile read)");
        return 1;
    }
    ReadRecord(record, kRecordSize);
    return 0;
}

int CProfile::Write(FILE* file) const {
    uint8_t record[kRecordSize];
    WriteRecord(record);
    if (file == nullptr || std::fwrite(record, 1, kRecordSize, file) != kRecordSize) {
        LogNothing("Bad date (CProfile save)");
        return 1;
    }
    return 0;
}

// Adds the terms while carrying the power of t along: coefficients {1, 2, 3, 0, 0} at t = 2 give 1
// + 4 + 12 = 17.
float CProfile::Polynomial(const float* coefficients, float t) {
    m_fT = t;
    m_fSum = 0.0f;
    m_fPower = 1.0f;
    for (m_iIndex = 0; m_iIndex < 5; ++m_iIndex) {
        m_fSum += coefficients[m_iIndex] * m_fPower;
        m_fPower *= m_fT;
    }
    return m_fSum;
}

float CProfile::Evaluate(float x) {
    return Polynomial(m_afCurveA, m_pfnTransform(x));
}

float CProfile::EvaluateBlend(float x, float f) {
    const float t = m_pfnTransform(x);
    const float a = Polynomial(m_afCurveA, t);
    const float b = Polynomial(m_afCurveB, t);
    return a + f * (b - a);
}

int CProfile::EvaluateStep(int n) {
    m_iStepCount = n;
    return truncateToInt32(Polynomial(m_afCurveA, m_pfnTransform(static_cast<float>(n))));
}

// Spends the amount step by step: with every step worth 3, an amount of 7 goes to 4, 1, -2 and
// takes 3 steps. An amount of 0 or less takes none.
int CProfile::StepsFor(int amount) {
    int count = 0;
    for (int n = 1; amount > 0 && n < INT32_MAX; ++n) {
        const int step = EvaluateStep(n);
        if (step <= 0) {
            return -1;
        }
        amount -= step;
        ++count;
    }
    return count;
}
