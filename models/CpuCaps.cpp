/*
 * Runs CPUID once, keeps the raw leaves and answers numbered capability queries from that copy.
 * GetCpuCaps fetches the stored leaves, and cpuCapsFrom works out vendor, family, model and type
 * before it hands the number to the feature bits or to the cache fields of vendor 1. The decoding
 * reads nothing but the leaves passed in, so it gives the same answers for leaves filled by hand.
 * The three global flags stay false until detectProcessorFeatures has run. On other architectures
 * the leaves stay unprobed and the capability queries give 0.
 */
#include "models/CpuCaps.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool g_bUse3DNow = false;
bool g_bUseSSE = false;
bool g_bUseAVX = false;

namespace {

struct Registers {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// The macro does not check that the processor knows the leaf, so callers compare the number with
// the highest supported leaf first. Where the instruction does not exist, the four registers come
// back as zero.
Registers cpuid(uint32_t leaf) {
    Registers r;
#if defined(__x86_64__) || defined(__i386__)
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
#endif
    return r;
}

// Takes the lowest byte first: 0x756E6547 becomes "Genu". No terminator is written; the texts end
// because their arrays have one zero byte more than the registers fill.
void copyRegister(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>(value >> (8 * i));
    }
}

void readExtendedLeaves(CpuIdLeaves& leaves) {
    leaves.nMaxExtended = cpuid(0x80000000u).eax;
    // With no extended leaves the fields keep their zeros, so queries on them answer 0 and the
    // name is empty.
    if (leaves.nMaxExtended < 0x80000001u) {
        return;
    }
    // Each group is tested against the highest leaf separately, because a processor may stop in
    // between: a maximum of 0x80000004 gives the name but no cache words.
    if (leaves.nMaxExtended >= 0x80000006u) {
        const Registers r = cpuid(0x80000006u);
        const uint32_t values[4] = {r.eax, r.ebx, r.ecx, r.edx};
        std::memcpy(leaves.anLeaf6, values, sizeof(values));
    }
    if (leaves.nMaxExtended >= 0x80000005u) {
        const Registers r = cpuid(0x80000005u);
        const uint32_t values[4] = {r.eax, r.ebx, r.ecx, r.edx};
        std::memcpy(leaves.anLeaf5, values, sizeof(values));
    }
    if (leaves.nMaxExtended >= 0x80000004u) {
        for (uint32_t i = 0; i < 3; ++i) {
            const Registers r = cpuid(0x80000002u + i);
            // Three leaves of 16 bytes fill bytes 0 to 47; byte 48 stays zero and ends the text.
            char* out = leaves.szName + 16 * i;
            copyRegister(out, r.eax);
            copyRegister(out + 4, r.ebx);
            copyRegister(out + 8, r.ecx);
            copyRegister(out + 12, r.edx);
        }
    }
    leaves.nExtendedEdx = cpuid(0x80000001u).edx;
}

// The number is the place in the table plus one, so 0 is left for an unknown vendor. Reordering
// the table would change the meaning of every vendor test below.
int vendorNumber(const char* vendor) {
    static const char* const kVendors[] = {"AuthenticAMD", "GenuineIntel", "CyrixInstead", "CentaurHauls"};
    for (int i = 0; i < 4; ++i) {
        if (std::strcmp(vendor, kVendors[i]) == 0) {
            return i + 1;
        }
    }
    return 0;
}

bool bit(uint32_t value, int n) {
    return ((value >> n) & 1u) != 0;
}

// Byte n (0 the highest) of a register.
intptr_t highByte(uint32_t value, int n) {
    // For 0x40020140, n = 0 to 3 gives 64, 2, 1 and 64.
    return (value >> (24 - 8 * n)) & 0xFFu;
}

// The four fields of leaf 0x80000006's cache words: bits 16-31, 12-15, 8-11, 0-7 (ECX) or
// 28-31, 16-27, 12-15, 0-11 (EAX, EBX).
intptr_t cacheField(uint32_t value, int n, bool l2Layout) {
    // The flag picks the ECX layout. There 0x02008140 splits into 512, 8, 1 and 64 for n = 0 to 3.
    if (l2Layout) {
        static const int kShift[4] = {16, 12, 8, 0};
        static const uint32_t kMask[4] = {0xFFFFu, 0xFu, 0xFu, 0xFFu};
        return (value >> kShift[n]) & kMask[n];
    }
    static const int kShift[4] = {28, 16, 12, 0};
    static const uint32_t kMask[4] = {0xFu, 0xFFFu, 0xFu, 0xFFFu};
    return (value >> kShift[n]) & kMask[n];
}

// Capabilities 5 to 14 are bits 0 to 9 of the standard word, and 15 to 21 are bits 11 to 17. Bit
// 10 has no capability, which is why the offset drops from 5 to 4.
intptr_t featureCap(const CpuIdLeaves& l, int capability) {
    const uint32_t std = l.nLeaf1Edx;
    const uint32_t ext = l.nExtendedEdx;
    if (capability >= 5 && capability <= 14) {
        return bit(std, capability - 5);
    }
    if (capability >= 15 && capability <= 21) {
        return bit(std, capability - 4);
    }
    switch (capability) {
    case 22:
        // Either bit is enough here, while capability 27 asks for the extended bit alone.
        return bit(std, 25) || bit(ext, 22);
    case 23:
        return bit(std, 23);
    case 24:
        return bit(std, 24);
    case 25:
        return bit(ext, 30);
    case 26:
        return bit(ext, 31);
    case 27:
        return bit(ext, 22);
    case 28:
    case 29:
        return bit(std, 25);
    default:
        return 0;
    }
}

// Capabilities come in groups of four, one group per register, and the distance from the group's
// first number selects the field: 47 is field 1 of the ECX word of leaf 0x80000006. The caller has
// already made sure that the vendor is 1.
intptr_t amdCacheCap(const CpuIdLeaves& l, int capability, int type) {
    if (capability >= 30 && capability <= 33) {
        return highByte(l.anLeaf5[1], capability - 30);
    }
    if (capability >= 38 && capability <= 41) {
        return highByte(l.anLeaf5[2], capability - 38);
    }
    if (capability >= 42 && capability <= 45) {
        return highByte(l.anLeaf5[3], capability - 42);
    }
    if (capability >= 46 && capability <= 49) {
        return cacheField(l.anLeaf6[2], capability - 46, true);
    }
    // The remaining groups are answered for type 6 only; other types get 0 even when the registers
    // hold values.
    if (type != 6) {
        return 0;
    }
    if (capability >= 34 && capability <= 37) {
        return highByte(l.anLeaf5[0], capability - 34);
    }
    if (capability >= 50 && capability <= 53) {
        return cacheField(l.anLeaf6[0], capability - 50, false);
    }
    if (capability >= 54 && capability <= 57) {
        return cacheField(l.anLeaf6[1], capability - 54, false);
    }
    return 0;
}

const CpuIdLeaves& probedLeaves() {
    // The static is filled at the first call and lives until the program ends, so the text
    // pointers that capabilities 2 and 3 return through GetCpuCaps stay valid.
    static const CpuIdLeaves leaves = probeCpuId();
    return leaves;
}

} // namespace

CpuIdLeaves probeCpuId() {
    CpuIdLeaves leaves;
#if defined(__x86_64__) || defined(__i386__)
#if defined(__i386__)
    // A 32-bit processor without CPUID leaves the probe failed.
    if (__get_cpuid_max(0, nullptr) == 0) {
        return leaves;
    }
#endif
    const Registers r0 = cpuid(0);
    leaves.bProbed = true;
    leaves.nMaxStandard = r0.eax;
    // The vendor text lies in EBX, EDX, ECX, in that order; taking ECX second would scramble it
    // and no vendor would match.
    copyRegister(leaves.szVendor, r0.ebx);
    copyRegister(leaves.szVendor + 4, r0.edx);
    copyRegister(leaves.szVendor + 8, r0.ecx);
    // Without leaf 1 the extended leaves are not read either, but the probe counts as done and the
    // vendor can still be asked for.
    if (leaves.nMaxStandard == 0) {
        return leaves;
    }
    const Registers r1 = cpuid(1);
    leaves.nLeaf1Eax = r1.eax;
    leaves.nLeaf1Edx = r1.edx;
    readExtendedLeaves(leaves);
#endif
    return leaves;
}

// Family and model mean something only together with the vendor, so each vendor has its own
// mapping, and 0 stands for a combination without a type. The range checks on model guard the
// table reads.
int cpuProcessorType(int vendor, int family, int model) {
    if (vendor == 1) {
        if (family == 4) {
            return 1;
        }
        if (family == 5) {
            return model <= 3 ? 2 : model <= 7 ? 3 : model == 8 ? 4 : 5;
        }
        return family == 6 ? 6 : 0;
    }
    if (vendor != 2) {
        return 0;
    }
    if (family == 4) {
        static const int kTypes[9] = {7, 7, 8, 9, 10, 11, 0, 12, 13};
        return model >= 0 && model <= 8 ? kTypes[model] : 0;
    }
    if (family == 5) {
        return model >= 1 && model <= 3 ? 14 : model == 4 ? 15 : 0;
    }
    if (family == 6) {
        static const int kTypes[8] = {0, 16, 0, 17, 0, 17, 18, 19};
        return model >= 0 && model <= 7 ? kTypes[model] : 0;
    }
    return 0;
}

intptr_t cpuCapsFrom(const CpuIdLeaves& leaves, int capability) {
    if (!leaves.bProbed) {
        return 0;
    }
    const int vendor = vendorNumber(leaves.szVendor);
    // Family is bits 8 to 11 and model bits 4 to 7, so both lie in 0 to 15. For vendor 2, 0x0673
    // gives family 6 and model 7, hence type 19.
    const int family = static_cast<int>((leaves.nLeaf1Eax >> 8) & 0xFu);
    const int model = static_cast<int>((leaves.nLeaf1Eax >> 4) & 0xFu);
    const int type = cpuProcessorType(vendor, family, model);
    switch (capability) {
    case 0:
        return vendor;
    case 1:
        return type;
    case 2:
        // The pointer leads into the caller's leaves and must not be used after they are gone.
        return reinterpret_cast<intptr_t>(leaves.szVendor);
    case 3:
        return reinterpret_cast<intptr_t>(leaves.szName);
    case 4:
        return 1;
    default:
        break;
    }
    if (capability >= 5 && capability <= 29) {
        return featureCap(leaves, capability);
    }
    if (capability >= 30 && capability <= 57 && vendor == 1) {
        return amdCacheCap(leaves, capability, type);
    }
    return 0;
}

intptr_t GetCpuCaps(int capability) {
    return cpuCapsFrom(probedLeaves(), capability);
}

bool HasCpu3DNow() {
    return GetCpuCaps(26) != 0;
}

bool HasCpuSSE() {
    return GetCpuCaps(28) != 0;
}

bool HasCpuAVX() {
#if defined(__x86_64__) || defined(__i386__)
    // The stored leaves keep only EDX of leaf 1, and the AVX flag is in ECX, so this answer comes
    // from the built-in check instead.
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

void detectProcessorFeatures() {
    g_bUse3DNow = HasCpu3DNow();
    g_bUseSSE = HasCpuSSE();
    g_bUseAVX = HasCpuAVX();
}
