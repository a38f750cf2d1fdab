#pragma once
// The client's single-byte text is Windows-1252; the system around it speaks UTF-8.

#include <string>
#include <string_view>

// Characters that Windows-1252 cannot hold are dropped, and so are malformed UTF-8 sequences.
std::string cp1252FromUtf8(std::string_view utf8);
// Every byte maps; the five unassigned bytes become U+FFFD.
std::string utf8FromCp1252(std::string_view text);
// The Unicode code point of one byte (U+FFFD for the unassigned ones).
char32_t unicodeOfCp1252(unsigned char byte);
// The byte of a code point, or -1 when Windows-1252 has no such character.
int cp1252OfUnicode(char32_t codePoint);
