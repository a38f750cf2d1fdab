/*
 * Checks that a sound output opened in advance is handed to the next matching open, and is dropped
 * otherwise. At most one output waits at a time: preparing puts it there, and opening with any
 * settings or discarding it empties the place, which COpenALOutput::prepared() reports. The first
 * tests go through the DirectSound calls and the last two use COpenALOutput directly. Since the
 * waiting output outlives the call that prepared it, each test leaves none behind.
 */
#include "DSoundTestUtil.h"

#include "platform/openal/OpenALOutput.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <thread>

namespace dstest {

namespace {

constexpr DWORD kVoices = 32;

DSoundDeviceOptions loopbackOptions(DWORD maxVoices) {
    DSoundDeviceOptions options;
    options.loopback = true;
    options.loopbackRate = kRate;
    options.maxVoices = maxVoices;
    return options;
}

// Plays a tenth of a second of the tone once and gives the level of the left channel meanwhile.
double toneLevel(LoopbackDevice& device) {
    IDirectSoundBuffer* buffer = device.toneBuffer(DSBCAPS_CTRLVOLUME, kRate / 10);
    if (!buffer) {
        // A level of zero fails the callers' lower bound, so a missing buffer shows up as a test
        // failure.
        return 0.0;
    }
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // Renders half of the buffer's length, so the one-shot tone is still sounding throughout the
    // measurement.
    const double level = levels(device.render(kRate / 20)).left;
    buffer->Release();
    return level;
}

OpenALOutputSettings loopbackSettings(DWORD frequency) {
    return {"test", true, frequency, {}, std::chrono::milliseconds(5), 64};
}

} // namespace

TEST(SoundOutputPrepare, TheNextCreateWithTheSameOptionsTakesThePreparedDeviceAndPlaysOnIt) {
    DirectSoundPrepare(loopbackOptions(kVoices));
    EXPECT_TRUE(COpenALOutput::prepared());
    LoopbackDevice device(kVoices);
    ASSERT_NE(device.ds(), nullptr);
    EXPECT_FALSE(COpenALOutput::prepared()) << "the prepared device was taken";
    EXPECT_GT(toneLevel(device), 0.05);
}

TEST(SoundOutputPrepare, OtherOptionsCloseThePreparedDeviceAndOpenTheirOwn) {
    DirectSoundPrepare(loopbackOptions(kVoices));
    // Half the voices is the only difference, and it is enough for the prepared device not to
    // match.
    LoopbackDevice device(kVoices / 2);
    ASSERT_NE(device.ds(), nullptr);
    EXPECT_FALSE(COpenALOutput::prepared());
    EXPECT_GT(toneLevel(device), 0.05);
}

TEST(SoundOutputPrepare, UnusableOptionsPrepareNothingAndADiscardedDeviceIsNotTaken) {
    // Zero voices makes the options unusable, and the failed preparation leaves nothing waiting.
    DirectSoundPrepare(loopbackOptions(0));
    EXPECT_FALSE(COpenALOutput::prepared());

    DirectSoundPrepare(loopbackOptions(kVoices));
    COpenALOutput::discardPrepared();
    EXPECT_FALSE(COpenALOutput::prepared());
    LoopbackDevice device(kVoices);
    EXPECT_GT(toneLevel(device), 0.05);
}

TEST(SoundOutputPrepare, APreparedOutputIsCurrentOnTheThreadThatTakesItWithDistancesOff) {
    const OpenALOutputSettings settings = loopbackSettings(kRate);
    COpenALOutput::prepare(settings);
    // Taken on another thread than the one that prepared it and than the test's.
    std::thread taker([&settings] {
        std::unique_ptr<COpenALOutput> output = COpenALOutput::open(settings);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_NONE);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        // Filled with 1.0 so that a render that wrote nothing could not pass for silence; 128
        // values are 64 stereo frames.
        std::vector<float> out(128, 1.0f);
        EXPECT_TRUE(output->renderLoopback(out.data(), 64, [] {}));
        EXPECT_EQ(levels(out).left, 0.0) << "silence: nothing plays";
    });
    // The thread uses settings by reference, so it must finish before the test returns.
    taker.join();
    EXPECT_FALSE(COpenALOutput::prepared());
}

TEST(SoundOutputPrepare, PreparingAgainReplacesTheOutputPreparedBefore) {
    COpenALOutput::prepare(loopbackSettings(kRate));
    COpenALOutput::prepare(loopbackSettings(kRate * 2));
    EXPECT_TRUE(COpenALOutput::prepared());
    // The opened output is a temporary and is closed at the end of this statement.
    EXPECT_NE(COpenALOutput::open(loopbackSettings(kRate * 2)), nullptr);
    EXPECT_FALSE(COpenALOutput::prepared()) << "the second preparation was the one waiting";
    EXPECT_NE(COpenALOutput::open(loopbackSettings(kRate)), nullptr) << "the first opens anew";
}

} // namespace dstest
