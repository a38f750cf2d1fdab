// Arbitrary bytes as the lines of a response head.
#include "platform/inet/HttpResponseHead.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    HttpResponseHead head;
    while (!input.empty()) {
        size_t end = input.find('\n');
        // The line keeps its '\n', so length is at least 1 and the loop ends; "a\r\nb" gives
        // "a\r\n", then "b".
        size_t length = end == std::string_view::npos ? input.size() : end + 1;
        if (!head.takeLine(input.substr(0, length))) {
            break;
        }
        input.remove_prefix(length);
    }
    // Status 0 must pass, as an empty input reaches these checks without one takeLine call.
    bool statusValid = head.status() == 0 || (head.status() >= 100 && head.status() <= 999);
    if (!statusValid || head.contentLength() < -1 || head.statusLine().size() > 512) {
        std::abort();
    }
    return 0;
}
