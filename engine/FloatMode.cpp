#include "engine/FloatMode.h"

#include <cfenv>
#include <cstdint>

void setGameFloatMode() {
    fesetround(FE_TONEAREST);
    fedisableexcept(FE_ALL_EXCEPT);
#if defined(__i386__) || defined(__x86_64__)
    // The x87 unit keeps its own precision: 53 bits (precision field 10), exceptions masked.
    uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<uint16_t>((control & ~0x0F3Fu) | 0x023Fu);
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}
