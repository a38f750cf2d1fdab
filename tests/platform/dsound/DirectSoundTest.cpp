/*
 * Drives the DirectSound interfaces from the caller's side and checks return codes, status bits,
 * play cursors, events and rendered samples. Apart from two tests that create their device
 * directly, each test builds a LoopbackDevice, whose render(n) advances playback by n output
 * frames, so cursor positions can be worked out in advance. Buffers from toneBuffer(flags, frames)
 * hold mono 16-bit sound, so a frame is two bytes and a cursor in bytes is twice the frame count.
 * Interfaces are reference counted: a test releases its buffers and queried interfaces itself,
 * before the device goes out of scope.
 */
#include "DSoundTestUtil.h"

#include "platform/sys/SysEvent.h"

#include <gtest/gtest.h>

// The tests live in the helpers' namespace, so the helpers need no qualification.
namespace dstest {

namespace {

// The flags decide what a buffer can do later: CTRLVOLUME permits SetVolume, CTRLPOSITIONNOTIFY
// makes the notify interface available, and LOCDEFER is needed for a Play priority and for the
// TERMINATEBY flags.
constexpr DWORD kStatic2D =
    DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_LOCDEFER;

// A zero timeout makes this a poll. On the auto-reset events used here, a successful wait also
// clears the event, so one signal is reported once and a second true needs a new signal.
bool signalled(HANDLE event) {
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

} // namespace

TEST(DirectSound, DefaultDeviceOpensOnTheNullBackEndAndPlays) {
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX format = pcmFormat(1, 22050, 16);
    // Ten seconds of sound: 22050 frames of 2 bytes, times 10, gives 441000 bytes.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 22050 * 2 * 10, 0, &format, DS3DALG_DEFAULT};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(status(buffer) & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING),
              DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(buffer->Stop(), DS_OK);
    // Stop takes effect at once: the playing bit is checked with no rendering or waiting in
    // between.
    EXPECT_EQ(status(buffer) & DSBSTATUS_PLAYING, 0u);
    buffer->Release();
    // Release returns the remaining reference count. Zero shows that the released buffer left no
    // reference to the device behind.
    EXPECT_EQ(ds->Release(), 0u);
}

TEST(DirectSound, PrimaryBufferTakesTheFormatAtPriorityLevelAndGivesTheListener) {
    LoopbackDevice device;
    // A primary buffer is described with zero bytes and no format, unlike the secondary buffers
    // below, which are refused without them. It gets its format through SetFormat.
    DSBUFFERDESC desc{
        sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 0, 0, nullptr,
        DS3DALG_DEFAULT};
    // The sum of PRIMARYBUFFER 0x01, CTRL3D 0x10 and CTRLVOLUME 0x80; it pins the flag constants
    // to their binary values.
    ASSERT_EQ(desc.dwFlags, 0x91u);
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device.ds()->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX format = pcmFormat(2, 22050, 16);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    WAVEFORMATEX read{};
    EXPECT_EQ(primary->GetFormat(&read, sizeof(read), nullptr), DS_OK);
    EXPECT_EQ(read.nChannels, 2);
    EXPECT_EQ(read.nSamplesPerSec, 22050u);
    EXPECT_EQ(read.wBitsPerSample, 16);
    // Starts at 1, which is outside the volume range, so a GetVolume that succeeded without
    // writing would be noticed.
    LONG volume = 1;
    EXPECT_EQ(primary->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(primary->SetVolume(-2500), DS_OK);
    EXPECT_EQ(primary->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -2500);
    // The listener is reached by a query on the primary buffer, which was created with CTRL3D. The
    // query adds a reference that has to be released separately.
    auto* listener = query<IDirectSound3DListener>(primary, IID_IDirectSound3DListener);
    ASSERT_NE(listener, nullptr);
    listener->Release();

    WAVEFORMATEX lying = format;
    // For 2 channels of 16 bits at 22050 Hz the byte rate is 22050 * 4 = 88200, so 1 contradicts
    // the other fields.
    lying.nAvgBytesPerSec = 1;
    EXPECT_EQ(primary->SetFormat(&lying), DSERR_BADFORMAT);
    // The level is checked when SetFormat is called, not when the buffer is created: the same
    // valid format that passed above is refused once the level drops to normal.
    EXPECT_EQ(device.ds()->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    primary->Release();
}

TEST(DirectSound, CreateSoundBufferRefusesBadDescriptions) {
    LoopbackDevice device;
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        DWORD flags;
        DWORD bytes;
        HRESULT expected;
    };
    WAVEFORMATEX lyingAlign = pcmFormat(1, 22050, 16);
    // One 16-bit channel has a block align of 2, so 4 contradicts the format.
    lyingAlign.nBlockAlign = 4;
    WAVEFORMATEX lyingRate = pcmFormat(2, 22050, 16);
    // Stereo 16-bit sound at 22050 Hz needs 88200 bytes per second; 22050 is the frame rate, not
    // the byte rate.
    lyingRate.nAvgBytesPerSec = 22050;
    WAVEFORMATEX compressed = pcmFormat(1, 22050, 16);
    compressed.wFormatTag = 2;
    // Each refused row departs from a valid description in one respect, so the error can be traced
    // to it. Format faults give DSERR_BADFORMAT, while a bad size or flag combination gives
    // DSERR_INVALIDPARAM. The 1200 bytes are whole frames for both 3-byte and 6-byte frames, which
    // keeps the size from being a second fault.
    const Case cases[] = {
        {"valid", pcmFormat(1, 22050, 16), DSBCAPS_CTRL3D, 1000, DS_OK},
        {"8-bit stereo", pcmFormat(2, 11025, 8), DSBCAPS_CTRLPAN, 1000, DS_OK},
        {"block align lies", lyingAlign, 0, 1000, DSERR_BADFORMAT},
        {"byte rate lies", lyingRate, 0, 1000, DSERR_BADFORMAT},
        {"not PCM", compressed, 0, 1000, DSERR_BADFORMAT},
        {"24 bits", pcmFormat(1, 22050, 24), 0, 1200, DSERR_BADFORMAT},
        {"3 channels", pcmFormat(3, 22050, 16), 0, 1200, DSERR_BADFORMAT},
        {"rate too low", pcmFormat(1, 50, 16), 0, 1000, DSERR_BADFORMAT},
        {"no bytes", pcmFormat(1, 22050, 16), 0, 0, DSERR_INVALIDPARAM},
        {"too large", pcmFormat(1, 22050, 16), 0, DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
        {"stereo 3D", pcmFormat(2, 22050, 16), DSBCAPS_CTRL3D, 1000, DSERR_INVALIDPARAM},
        {"3D with pan", pcmFormat(1, 22050, 16), DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, 1000, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format = c.format;
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, &format, DS3DALG_DEFAULT};
        // A non-null start value shows that a failing call resets the output pointer to null
        // instead of leaving it alone. It is only compared, and never dereferenced after a
        // failure.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(device.ds()->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.name;
        EXPECT_EQ(buffer != nullptr, c.expected == DS_OK) << c.name;
        if (buffer) {
            buffer->Release();
        }
    }
    WAVEFORMATEX format = pcmFormat(1, 22050, 16);
    // A dwSize of 36 must be accepted whatever sizeof(DSBUFFERDESC) is in this build, whereas 20
    // is refused below.
    DSBUFFERDESC originalSize{36, 0, 1000, 0, &format, DS3DALG_DEFAULT};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device.ds()->CreateSoundBuffer(&originalSize, &buffer, nullptr), DS_OK);
    buffer->Release();
    DSBUFFERDESC badSize{20, 0, 1000, 0, &format, DS3DALG_DEFAULT};
    EXPECT_EQ(device.ds()->CreateSoundBuffer(&badSize, &buffer, nullptr), DSERR_INVALIDPARAM);
    DSBUFFERDESC noFormat{sizeof(DSBUFFERDESC), 0, 1000, 0, nullptr, DS3DALG_DEFAULT};
    EXPECT_EQ(device.ds()->CreateSoundBuffer(&noFormat, &buffer, nullptr), DSERR_BADFORMAT);
}

TEST(DirectSound, ControlsExistOnlyWhenAskedFor) {
    LoopbackDevice device;
    // Created without any CTRL flag, so the setters fail for lack of the control although their
    // values are in range.
    IDirectSoundBuffer* plain = device.toneBuffer(DSBCAPS_STATIC, 1000);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
    // Preset to a non-null value to prove that a refused QueryInterface clears the pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSound3DBuffer, &object), DSERR_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSoundNotify, &object), DSERR_NOINTERFACE);
    plain->Release();

    IDirectSoundBuffer* full =
        device.toneBuffer(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, 1000);
    ASSERT_NE(full, nullptr);
    // Volume runs from -10000 to 0 and pan from -10000 to 10000, both ends included. The values
    // tried lie one step outside and exactly on a limit.
    EXPECT_EQ(full->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetVolume(-10000), DS_OK);
    EXPECT_EQ(full->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetPan(-10000), DS_OK);
    // 99 Hz lies just below the lowest accepted frequency.
    EXPECT_EQ(full->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetFrequency(44100), DS_OK);
    DWORD frequency = 0;
    EXPECT_EQ(full->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
    // DSBFREQUENCY_ORIGINAL is a request, not a rate: GetFrequency afterwards reports the rate of
    // the buffer's own format, kRate.
    EXPECT_EQ(full->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(full->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, kRate);
    EXPECT_EQ(full->Play(0, 1, 0), DSERR_INVALIDPARAM) << "a priority needs DSBCAPS_LOCDEFER";
    EXPECT_EQ(full->Play(0, 0, DSBPLAY_TERMINATEBY_TIME), DSERR_INVALIDPARAM);
    full->Release();
}

TEST(DirectSound, LockSplitsAtTheEndAndUnlockChecksItsPointers) {
    LoopbackDevice device;
    // 500 frames of 2 bytes make a buffer of 1000 bytes, the size on which the offsets below rest.
    IDirectSoundBuffer* buffer = device.toneBuffer(DSBCAPS_STATIC, 500);
    ASSERT_NE(buffer, nullptr);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    // 300 bytes from offset 900 run past the end: 1000 - 900 = 100 bytes form the first part, and
    // the remaining 200 wrap round to the start.
    ASSERT_EQ(buffer->Lock(900, 300, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 200u);
    ASSERT_NE(p2, nullptr);
    // The second part begins at the buffer's first byte, so the first lies exactly 900 bytes after
    // it. Both point into one block of memory.
    EXPECT_EQ(static_cast<BYTE*>(p1) - static_cast<BYTE*>(p2), 900);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    // Locking the whole buffer from offset 0 needs no wrap, so the second part comes back as null
    // with a length of 0.
    ASSERT_EQ(buffer->Lock(0, 1000, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    // Valid offsets end at 999, and a length may not exceed the buffer's 1000 bytes.
    EXPECT_EQ(buffer->Lock(1000, 10, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 1001, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    int foreign = 0;
    // Unlock accepts only memory that belongs to the buffer, and no length that reaches beyond its
    // end.
    EXPECT_EQ(buffer->Unlock(&foreign, 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(p1, 1001, nullptr, 0), DSERR_INVALIDPARAM);
    buffer->Release();
}

TEST(DirectSound, DuplicateSharesTheDataButNotThePlayState) {
    LoopbackDevice device;
    IDirectSoundBuffer* original = device.toneBuffer(kStatic2D, 1000);
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(original->SetVolume(-1200), DS_OK);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(device.ds()->DuplicateSoundBuffer(original, &copy), DS_OK);
    ASSERT_NE(copy, nullptr);
    LONG volume = 0;
    // The duplicate starts with the volume its original had at the time of duplication; from then
    // on the two are set independently.
    EXPECT_EQ(copy->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -1200);

    void* p1 = nullptr;
    DWORD n1 = 0;
    // The range does not wrap, so the pointers for the second part may be null.
    ASSERT_EQ(original->Lock(10, 4, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    std::memcpy(p1, "\x01\x02\x03\x04", 4);
    original->Unlock(p1, n1, nullptr, 0);
    void* q1 = nullptr;
    ASSERT_EQ(copy->Lock(10, 4, &q1, &n1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(q1, p1) << "the duplicate reads the original's memory";
    copy->Unlock(q1, n1, nullptr, 0);

    EXPECT_EQ(copy->SetVolume(-300), DS_OK);
    EXPECT_EQ(original->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -1200);
    EXPECT_EQ(copy->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(status(original) & DSBSTATUS_PLAYING, 0u);
    EXPECT_NE(status(copy) & DSBSTATUS_PLAYING, 0u);

    // The original goes first while the copy is still playing. The shared samples must live until
    // the last buffer using them is released, or the render below would read freed memory.
    original->Release();
    device.render(500);
    ASSERT_EQ(copy->Lock(10, 4, &q1, &n1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(std::memcmp(q1, "\x01\x02\x03\x04", 4), 0) << "the data outlives the original";
    copy->Unlock(q1, n1, nullptr, 0);
    // The query succeeds because the duplicate takes over the original's creation flags,
    // CTRLPOSITIONNOTIFY among them.
    auto* notify = query<IDirectSoundNotify>(copy, IID_IDirectSoundNotify);
    ASSERT_NE(notify, nullptr);
    notify->Release();
    copy->Release();
}

TEST(DirectSound, NotificationsFireAtTheirOffsetsAndAtStop) {
    LoopbackDevice device;
    // One second of mono 16-bit sound at the device's own rate: one byte offset is half a frame.
    IDirectSoundBuffer* buffer = device.toneBuffer(kStatic2D, kRate);
    ASSERT_NE(buffer, nullptr);
    HANDLE quarter = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE half = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE stop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    auto* notify = query<IDirectSoundNotify>(buffer, IID_IDirectSoundNotify);
    ASSERT_NE(notify, nullptr);
    // The offsets are in bytes: kRate is frame kRate / 2, the middle, and kRate / 2 is frame kRate
    // / 4. They are given out of order, so the implementation may not depend on sorted input.
    DSBPOSITIONNOTIFY positions[] = {{kRate, half}, {kRate / 2, quarter}, {DSBPN_OFFSETSTOP, stop}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), DS_OK);
    // The buffer has 2 * kRate bytes, so this offset is one past the last. The refused call leaves
    // the earlier positions in force, as the events below show.
    DSBPOSITIONNOTIFY outside[] = {{2 * kRate, half}};
    EXPECT_EQ(notify->SetNotificationPositions(1, outside), DSERR_INVALIDPARAM);

    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Stops 300 frames short of the quarter mark; the next 600 frames end 300 past it. The margin
    // keeps the check independent of exactly where within a render the event is set.
    device.render(kRate / 4 - 300);
    EXPECT_FALSE(signalled(quarter));
    device.render(600);
    EXPECT_TRUE(signalled(quarter));
    EXPECT_FALSE(signalled(half));
    // Changing the positions is refused during playback, even with a count of zero.
    EXPECT_EQ(notify->SetNotificationPositions(0, nullptr), DSERR_INVALIDCALL) << "not while playing";
    device.render(kRate / 4);
    EXPECT_TRUE(signalled(half));
    EXPECT_FALSE(signalled(stop));
    DWORD position = playCursor(buffer);
    // kRate / 2 + 300 frames have been rendered, which is kRate + 600 bytes. The bounds run from
    // kRate to kRate + 600, so the cursor may lag by up to 300 frames.
    EXPECT_NEAR(static_cast<double>(position), kRate + 300.0, 300.0);

    // Looping: the offsets fire again on the next pass (the cursor is near the middle now).
    device.render(kRate * 3 / 4);
    EXPECT_TRUE(signalled(quarter));
    EXPECT_FALSE(signalled(half));
    EXPECT_EQ(buffer->Stop(), DS_OK);
    EXPECT_TRUE(signalled(stop));
    // Still clear, because the earlier successful poll reset the event and Stop signals only the
    // stop position.
    EXPECT_FALSE(signalled(half));

    notify->Release();
    buffer->Release();
    CloseHandle(quarter);
    CloseHandle(half);
    CloseHandle(stop);
}

TEST(DirectSound, OneShotEndsRewoundAndSignalsStop) {
    LoopbackDevice device;
    IDirectSoundBuffer* buffer = device.toneBuffer(kStatic2D, 2000);
    ASSERT_NE(buffer, nullptr);
    HANDLE stop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    auto* notify = query<IDirectSoundNotify>(buffer, IID_IDirectSoundNotify);
    DSBPOSITIONNOTIFY position{DSBPN_OFFSETSTOP, stop};
    ASSERT_EQ(notify->SetNotificationPositions(1, &position), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    device.render(1000);
    // The looping bit is included in the mask to show that a one-shot Play leaves it clear.
    EXPECT_EQ(status(buffer) & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DSBSTATUS_PLAYING);
    EXPECT_FALSE(signalled(stop));
    // The buffer holds 2000 frames and 1000 are gone, so it ends halfway through this render and
    // the rest must be silent.
    std::vector<float> out = device.render(2000);
    EXPECT_EQ(status(buffer) & DSBSTATUS_PLAYING, 0u);
    EXPECT_TRUE(signalled(stop));
    EXPECT_EQ(playCursor(buffer), 0u);
    // Samples are interleaved in stereo, so 400 values are the last 200 frames, well after the
    // end.
    std::vector<float> tail(out.end() - 400, out.end());
    EXPECT_LT(levels(tail).left, 1e-6) << "nothing plays after the end";

    // The next Play starts from the beginning again.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    device.render(500);
    EXPECT_NE(status(buffer) & DSBSTATUS_PLAYING, 0u);
    notify->Release();
    buffer->Release();
    CloseHandle(stop);
}

TEST(DirectSound, PlayOnAPlayingBufferContinuesAndStopKeepsThePosition) {
    LoopbackDevice device;
    IDirectSoundBuffer* buffer = device.toneBuffer(kStatic2D, kRate);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    device.render(4000);
    DWORD before = playCursor(buffer);
    EXPECT_NEAR(static_cast<double>(before), 8000.0, 300.0);
    // Play on a running buffer succeeds without rewinding. After 4000 + 1000 frames the cursor is
    // near 10000 bytes; a restart would put it near 2000.
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    device.render(1000);
    EXPECT_NEAR(static_cast<double>(playCursor(buffer)), 10000.0, 300.0) << "Play did not restart";

    ASSERT_EQ(buffer->Stop(), DS_OK);
    DWORD stopped = playCursor(buffer);
    device.render(1000);
    EXPECT_EQ(playCursor(buffer), stopped);
    // Play has no start argument and resumes at the stopped position. 1000 frames then add 2000
    // bytes.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    device.render(1000);
    EXPECT_NEAR(static_cast<double>(playCursor(buffer)), stopped + 2000.0, 300.0);

    ASSERT_EQ(buffer->Stop(), DS_OK);
    ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(playCursor(buffer), 0u);
    // A frame is 2 bytes, so the odd offset 12345 falls inside one and becomes 12344.
    ASSERT_EQ(buffer->SetCurrentPosition(12345), DS_OK);
    EXPECT_EQ(playCursor(buffer), 12344u) << "rounded down to a whole frame";
    EXPECT_EQ(buffer->SetCurrentPosition(2 * kRate), DSERR_INVALIDPARAM);
    buffer->Release();
}

TEST(DirectSound, PlayBeforeTheCooperativeLevelFails) {
    // The device is created directly so that no cooperative level is set; buffers on a
    // LoopbackDevice can play straight away. Creating a buffer works without a level, and only
    // Play demands one.
    DSoundDeviceOptions options;
    options.loopback = true;
    options.loopbackRate = kRate;
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreateWithOptions(options, &ds), DS_OK);
    WAVEFORMATEX format = pcmFormat(1, kRate, 16);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, 1000, 0, &format, DS3DALG_DEFAULT};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_PRIOLEVELNEEDED);
    buffer->Release();
    ds->Release();
}

TEST(DirectSound, VolumeAndPanShapeTheOutput) {
    LoopbackDevice device;
    IDirectSoundBuffer* buffer =
        device.toneBuffer(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, kRate);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // After each change some output is rendered and thrown away before measuring, so the
    // transition does not count towards the level.
    device.render(2000);
    Levels full = levels(device.render(4000));
    EXPECT_GT(full.left, 0.2);
    EXPECT_NEAR(full.left, full.right, full.left * 0.02);

    ASSERT_EQ(buffer->SetVolume(-600), DS_OK);
    device.render(2000);
    Levels lower = levels(device.render(4000));
    // Volume is in hundredths of a decibel: -600 is -6 dB, and 10^(-6/20) is about 0.501.
    EXPECT_NEAR(lower.left / full.left, 0.501, 0.02);

    ASSERT_EQ(buffer->SetVolume(0), DS_OK);
    // A negative pan leaves the left channel alone and attenuates the right: -2000 is -20 dB, a
    // factor of 0.1.
    ASSERT_EQ(buffer->SetPan(-2000), DS_OK);
    device.render(4000);
    Levels left = levels(device.render(4000));
    EXPECT_NEAR(left.left / full.left, 1.0, 0.02);
    EXPECT_NEAR(left.right / full.right, 0.1, 0.01);

    // The minimum has to be true silence. Taken literally, -100 dB is a factor of 0.00001, which
    // would leave more than 2e-6 of a level above 0.2 and fail the limit.
    ASSERT_EQ(buffer->SetVolume(DSBVOLUME_MIN), DS_OK);
    device.render(2000);
    Levels silent = levels(device.render(4000));
    EXPECT_LT(silent.left, 1e-6);
    EXPECT_LT(silent.right, 1e-6);
    buffer->Release();
}

TEST(DirectSound, FrequencyChangesHowFastTheBufferPlays) {
    LoopbackDevice device;
    IDirectSoundBuffer* buffer = device.toneBuffer(DSBCAPS_CTRLFREQUENCY, kRate);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->SetFrequency(2 * kRate), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    device.render(2000);
    // At twice the rate, 2000 output frames consume 4000 buffer frames, or 8000 bytes. The
    // tolerance is doubled along with the speed.
    EXPECT_NEAR(static_cast<double>(playCursor(buffer)), 8000.0, 600.0);
    buffer->Release();
}

TEST(DirectSound, StopEventClosedByItsOwnerIsNotTouched) {
    LoopbackDevice device;
    IDirectSoundBuffer* buffer = device.toneBuffer(kStatic2D, 500);
    ASSERT_NE(buffer, nullptr);
    HANDLE stop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    auto* notify = query<IDirectSoundNotify>(buffer, IID_IDirectSoundNotify);
    DSBPOSITIONNOTIFY position{DSBPN_OFFSETSTOP, stop};
    ASSERT_EQ(notify->SetNotificationPositions(1, &position), DS_OK);
    // The handle is closed while still registered as the stop position. The buffer ends after 500
    // of the 2000 frames, so playback reaches its stop notification with a stale handle.
    CloseHandle(stop);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    device.render(2000);
    EXPECT_EQ(status(buffer) & DSBSTATUS_PLAYING, 0u);
    notify->Release();
    buffer->Release();
}

TEST(DirectSound, TerminateByPriorityStealsTheLowestPriorityVoice) {
    // Two voices for three buffers, so the third Play has to take a voice or fail.
    LoopbackDevice device(2);
    IDirectSoundBuffer* low = device.toneBuffer(kStatic2D, 2000);
    IDirectSoundBuffer* middle = device.toneBuffer(kStatic2D, 2000);
    IDirectSoundBuffer* high = device.toneBuffer(kStatic2D, 2000);
    ASSERT_TRUE(low && middle && high);
    HANDLE lowStop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    auto* notify = query<IDirectSoundNotify>(low, IID_IDirectSoundNotify);
    DSBPOSITIONNOTIFY position{DSBPN_OFFSETSTOP, lowStop};
    ASSERT_EQ(notify->SetNotificationPositions(1, &position), DS_OK);

    // The second argument of Play is the priority. Low and middle now occupy both voices, with
    // priorities 1 and 3.
    ASSERT_EQ(low->Play(0, 1, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(middle->Play(0, 3, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(high->Play(0, 5, DSBPLAY_LOOPING), DSERR_ALLOCATED) << "no voice and no TERMINATEBY flag";
    // The lowest playing priority is 1, and an equal priority is not enough to take its voice.
    EXPECT_EQ(high->Play(0, 1, DSBPLAY_LOOPING | DSBPLAY_TERMINATEBY_PRIORITY), DSERR_ALLOCATED)
        << "only lower priorities can be terminated";
    EXPECT_EQ(high->Play(0, 5, DSBPLAY_LOOPING | DSBPLAY_TERMINATEBY_PRIORITY), DS_OK);
    // The whole status is compared: termination clears the playing and looping bits and leaves
    // only DSBSTATUS_TERMINATED. The stop event fires just as it does for a Stop.
    EXPECT_EQ(status(low), DSBSTATUS_TERMINATED);
    EXPECT_TRUE(signalled(lowStop));
    EXPECT_NE(status(middle) & DSBSTATUS_PLAYING, 0u);
    EXPECT_NE(status(high) & DSBSTATUS_PLAYING, 0u);

    // A stopped buffer frees its voice for the next Play.
    ASSERT_EQ(middle->Stop(), DS_OK);
    EXPECT_EQ(low->Play(0, 1, 0), DS_OK);
    // A successful Play clears the terminated bit.
    EXPECT_EQ(status(low) & DSBSTATUS_TERMINATED, 0u);
    notify->Release();
    low->Release();
    middle->Release();
    high->Release();
    CloseHandle(lowStop);
}

TEST(DirectSound, TerminateByTimeStealsTheBufferClosestToItsEnd) {
    LoopbackDevice device(2);
    IDirectSoundBuffer* longOne = device.toneBuffer(kStatic2D, 8000);
    IDirectSoundBuffer* shortOne = device.toneBuffer(kStatic2D, 3000);
    IDirectSoundBuffer* loop = device.toneBuffer(kStatic2D, 1000);
    IDirectSoundBuffer* next = device.toneBuffer(kStatic2D, 1000);
    ASSERT_TRUE(longOne && shortOne && loop && next);
    ASSERT_EQ(longOne->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(shortOne->Play(0, 0, 0), DS_OK);
    // With equal priorities the remaining time decides: shortOne has at most 3000 frames left and
    // longOne 8000, so shortOne loses its voice.
    EXPECT_EQ(next->Play(0, 0, DSBPLAY_TERMINATEBY_TIME), DS_OK);
    EXPECT_EQ(status(shortOne), DSBSTATUS_TERMINATED);
    EXPECT_NE(status(longOne) & DSBSTATUS_PLAYING, 0u);

    // Looping buffers never end, so time never terminates them.
    ASSERT_EQ(longOne->Stop(), DS_OK);
    ASSERT_EQ(next->Stop(), DS_OK);
    ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(longOne->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(next->Play(0, 0, DSBPLAY_TERMINATEBY_TIME), DSERR_ALLOCATED);
    longOne->Release();
    shortOne->Release();
    loop->Release();
    next->Release();
}

} // namespace dstest
