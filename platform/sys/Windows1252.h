#pragma once
// The game's single-byte text is Windows-1252. These map its bytes to Unicode and back.

#include <cstdint>

// Bytes 0x80 to 0x9F carry the code page's own characters (0x92 is U+2019); the five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the
// same number, as the system's conversion does. Every other byte is its own code point.
uint32_t windows1252ToUnicode(uint8_t byte);

// The byte for a code point; false when Windows-1252 has none.
bool unicodeToWindows1252(uint32_t codePoint, uint8_t* byte);

// False for the five bytes the code page leaves undefined.
bool windows1252Defines(uint8_t byte);
