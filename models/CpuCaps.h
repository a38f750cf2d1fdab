#pragma once
// Processor capability query over the CPUID leaves, and the flags that choose the fast maths of
// Math3DNow.h. No current processor has 3DNow!, so g_bUse3DNow stays false; the same routines are built
// with SSE and chosen through g_bUseSSE when the processor has SSE.

#include <cstdint>

// The CPUID leaves the query keeps; a probe that cannot run CPUID leaves bProbed false.
struct CpuIdLeaves {
    bool bProbed = false;
    uint32_t nMaxStandard = 0;
    char szVendor[13] = {};
    uint32_t nLeaf1Eax = 0;
    uint32_t nLeaf1Edx = 0;
    uint32_t nMaxExtended = 0;
    uint32_t nExtendedEdx = 0; // leaf 0x80000001
    uint32_t anLeaf5[4] = {};  // leaf 0x80000005 eax, ebx, ecx, edx
    uint32_t anLeaf6[4] = {};  // leaf 0x80000006 eax, ebx, ecx, edx
    char szName[49] = {};      // leaves 0x80000002 to 0x80000004
};

// Reads the leaves from this processor.
CpuIdLeaves probeCpuId();
// The capability table of GetCpuCaps over given leaves (2 and 3 give the texts as pointers into them).
intptr_t cpuCapsFrom(const CpuIdLeaves& leaves, int capability);
// Processor type (capability 1) by vendor number, family and model.
int cpuProcessorType(int vendor, int family, int model);

// The capability of this processor; the probe runs once, at the first query.
intptr_t GetCpuCaps(int capability);
bool HasCpu3DNow();
// Capability 28: the SSE instructions that our versions of the 3DNow! routines run on.
bool HasCpuSSE();

// AVX, with the system saving its registers: the fast skinning path then takes two vertices at a time.
bool HasCpuAVX();

extern bool g_bUse3DNow;
extern bool g_bUseSSE;
extern bool g_bUseAVX;

// Start-up: sets g_bUse3DNow, g_bUseSSE and g_bUseAVX from the processor.
void detectProcessorFeatures();
// Posing, skinning and the normals take the routines of Math3DNow.h when this is true.
inline bool useFastMath() {
    return g_bUse3DNow || g_bUseSSE;
}
