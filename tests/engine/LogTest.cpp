/*
 * Checks that logDebug cuts its text to a fixed length and writes it to stderr, and also to the
 * file named by setDebugLogPath while one is set.
 */
#include "engine/Log.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

TEST(Log, LongOutputIsCutToTheBuffer) {
    std::string longText(5000, 'a');
    testing::internal::CaptureStderr();
    logDebug("%s|%d\n", longText.c_str(), 7);
    std::string written = testing::internal::GetCapturedStderr();
    // The full text has 5003 characters; the cut also loses the number and the line end.
    EXPECT_EQ(written, std::string(2047, 'a'));
}

TEST(Log, DebugLogFileGetsTheTextUnchangedOnlyWhenSet) {
    ScratchDir dir("log");
    std::string path = dir.path("debug.log");
    testing::internal::CaptureStderr();
    logDebug("before %d%%\n", 1);
    setDebugLogPath(path.c_str());
    logDebug("value %d%% done\n", 50);
    logDebug("%s", "second\n");
    setDebugLogPath("");
    logDebug("after\n");
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "before 1%\nvalue 50% done\nsecond\nafter\n");
    EXPECT_EQ(readBytes(path), bytesOf("value 50% done\nsecond\n"));
}
