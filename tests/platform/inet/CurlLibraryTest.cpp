/*
 * Checks that libcurl is loaded at run time into a table of function pointers. loadCurlLibrary
 * fills a caller's table from a named library or gives the reason for failing, while curlLibrary
 * hands out one shared table. The tests need libcurl.so.4 and libz.so.1 on the machine.
 */
#include "platform/inet/CurlLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Compares raw bytes, so a single pointer left behind by a failed load makes the result false.
bool allEmpty(const CurlLibrary& library) {
    const CurlLibrary empty{};
    return std::memcmp(&library, &empty, sizeof(library)) == 0;
}

TEST(CurlLibraryTest, LoadsEveryEntryPointOfTheLibrary) {
    CurlLibrary library;
    // The old text shows that success clears the message.
    std::string error = "old";
    ASSERT_TRUE(loadCurlLibrary("libcurl.so.4", library, error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_STREQ(library.easy_strerror(CURLE_OK), "No error");
    CURLU* url = library.url();
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(library.url_set(url, CURLUPART_URL, "http://example.invalid/a b", CURLU_URLENCODE), CURLUE_OK);
    char* text = nullptr;
    ASSERT_EQ(library.url_get(url, CURLUPART_URL, &text, 0), CURLUE_OK);
    EXPECT_STREQ(text, "http://example.invalid/a%20b");
    // libcurl allocated this string, so it has to go back through the library's own free.
    library.free(text);
    library.url_cleanup(url);
}

TEST(CurlLibraryTest, AMissingLibraryOrEntryPointLeavesTheTableEmptyWithTheReason) {
    struct Case {
        const char* name;
        const char* reason;
    };
    // The second library can be opened but lacks curl's functions, so it fails at the later stage.
    const Case cases[] = {
        {"libvr-no-such-library.so.1", "libvr-no-such-library.so.1"},
        {"libz.so.1", "no entry point curl_global_init"},
    };
    for (const Case& c : cases) {
        CurlLibrary library;
        std::string error;
        EXPECT_FALSE(loadCurlLibrary(c.name, library, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(allEmpty(library)) << c.name;
    }
}

TEST(CurlLibraryTest, WantedAtOnceFromManyThreadsGivesOneReadyLibrary) {
    std::vector<const CurlLibrary*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes only its own element, so no lock is needed; joining makes the results
        // visible here.
        threads.emplace_back([&seen, i] { seen[i] = curlLibrary(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_NE(curlLibrary(), nullptr);
    for (const CurlLibrary* library : seen) {
        EXPECT_EQ(library, curlLibrary());
    }
    EXPECT_NE(curlLibrary()->easy_init, nullptr);
}

} // namespace
