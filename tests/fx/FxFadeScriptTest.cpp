// Fades and effect scripts: the eased fade of a value and a vector, and the script's text read and
// written over the keyword table.

#include "fx/FxFade.h"
#include "fx/FxScript.h"
#include "platform/sys/SysClock.h"
#include "tools/fxwriter/FxBoidFile.h"

#include <gtest/gtest.h>

#include <string>

TEST(FxFade, AValueEasesFromItsOldTargetToTheNewOne) {
    // timeGetTime() reads this clock, which the test moves with advance(). That lets the expected
    // values be worked out to the millisecond.
    ManualClock clock;
    FxFadeValue fade;
    fade.set(2.0f);
    EXPECT_EQ(fade.value(timeGetTime()), 2.0f);
    fade.fadeTo(10.0f);
    // The duration is read when the value is asked for, so it can be set after fadeTo() and still
    // apply to the fade just begun.
    fade.duration = 1000;
    const DWORD start = timeGetTime();
    EXPECT_FLOAT_EQ(fade.value(start), 2.0f);
    // Halfway through the 1000 ms the weight is 0.25, not 0.5, so the value is 2 + 0.25 * 8 = 4.
    // The first half of the time covers a quarter of the way.
    EXPECT_FLOAT_EQ(fade.value(start + 500), 2.0f + 0.25f * 8.0f);
    EXPECT_FLOAT_EQ(fade.value(start + 1000), 10.0f);
    EXPECT_FLOAT_EQ(fade.value(start + 5000), 10.0f);
    EXPECT_FLOAT_EQ(fade.value(start + 250), 2.0f + fxFadeWeight(0.25f) * 8.0f);
    // A duration of 0 gives the target at once.
    fade.fadeTo(4.0f);
    fade.duration = 0;
    EXPECT_EQ(fade.value(timeGetTime()), 4.0f);
    // Set jumps; fadeTo starts from the old target, not from where a running fade is.
    fade.set(1.0f);
    fade.fadeTo(3.0f);
    fade.duration = 1000;
    clock.advance(500);
    fade.fadeTo(5.0f);
    // At 500 ms the first fade stood at 1 + 0.25 * 2 = 1.5, yet the new one begins at 3, the
    // target it replaced, so the value jumps when a running fade is interrupted.
    EXPECT_FLOAT_EQ(fade.value(timeGetTime()), 3.0f);
}

TEST(FxFade, AVectorEasesComponentWise) {
    ManualClock clock;
    FxFadeVector fade;
    fade.set(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(fade.value(timeGetTime()), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    fade.fadeTo(5.0f, -2.0f, 3.0f);
    fade.duration = 400;
    const DWORD start = timeGetTime();
    const D3DXVECTOR3 half = fade.value(start + 200);
    EXPECT_FLOAT_EQ(half.x, 2.0f);
    EXPECT_FLOAT_EQ(half.y, 1.0f);
    EXPECT_FLOAT_EQ(half.z, 3.0f);
    // value() also stores its result in current, so that field holds the last value asked for, not
    // the one for the present time.
    EXPECT_EQ(fade.current, half);
    EXPECT_EQ(fade.value(start + 400), D3DXVECTOR3(5.0f, -2.0f, 3.0f));
    // Set gives the target at once, whatever the duration and the clock.
    fade.set(D3DXVECTOR3(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(fade.value(start + 1), D3DXVECTOR3(9.0f, 9.0f, 9.0f));
    fade.reset(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(fade.start, fade.target);
}

TEST(FxScriptText, TheWriterPutsASpaceAfterEveryKeyword) {
    FxScript script;
    script.m_Commands = {{0, {0, 0}, 0, 0, 0, FX_SCRIPT_OFF},
                         {7, {0, 0}, 0.5f, 0, 0, FX_SCRIPT_GEN_PARAM},
                         {0, {0, 0}, 2.0f, 8.0f, 0, FX_SCRIPT_RANGE},
                         {0, {0, 0}, 1.0f, 2.0f, 3.0f, FX_SCRIPT_POSITION},
                         {0, {0, 0}, 0.25f, 0, 0, FX_SCRIPT_ANGLE},
                         {500, {0, 0}, 0, 0, 0, FX_SCRIPT_WAIT},
                         {0, {0, 0}, 0, 0, 0, 40}};
    std::string text;
    script.write(&text);
    // The trailing space matters for keywords without arguments: the reader splits at spaces and
    // newlines, so "Off" straight before the carriage return would not be recognised. Keyword
    // number 40 gives an empty name, and its line is the space alone.
    EXPECT_EQ(text, "Off \r\nGenParam 7 0.500000\r\nRange 2.000000 8.000000\r\n"
                    "Position 1.000000 2.000000 3.000000\r\nAngle 0.250000\r\nWait 500\r\n \r\n");
    // There is no result to check here: a null destination only has to be accepted without being
    // written to.
    script.write(nullptr);
}

TEST(FxScriptText, WrittenTextReadsBackToTheSameCommands) {
    const std::vector<FxScriptLine> lines = {
        {"Fade", 1000},
        {"Range", 0, 2.0f, 8.0f},
        {"Wait", 500},
        {"Target", 0, 1.5f, -2.0f, 3.0f},
        {"GenParam", 3, 0.25f},
        {"Off"},
        {"Clean"},
        {"KillRange", 0, 0.5f},
        {"TargetStyle", 1},
        {"Velocity", 0, 0.0f, 1.0f, 0.0f},
        {"Position", 0, 1, 2, 3},
        {"MaxLife", 0, 7.5f},
    };
    const std::string text = fxScriptText(lines);
    FxScript script;
    script.SetText(text.c_str());
    EXPECT_EQ(script.read(), nullptr);
    ASSERT_EQ(script.m_Commands.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].keyword);
        const FxScriptCommand& c = script.m_Commands[i];
        EXPECT_EQ(c.keyword, fxScriptKeywordNumber(lines[i].keyword));
        EXPECT_EQ(c.value, lines[i].value);
        // Exact comparison works because the numbers in the list survive six decimals: 0.25 is
        // written as 0.250000 and reads back the same. A value with more decimals would come back
        // rounded.
        EXPECT_EQ(c.a, lines[i].a);
        EXPECT_EQ(c.b, lines[i].b);
        EXPECT_EQ(c.c, lines[i].c);
    }
    std::string again;
    script.write(&again);
    // The script's own writer must give the same bytes as fxScriptText(), down to spaces and line
    // ends.
    EXPECT_EQ(again, text);
}

TEST(FxScriptText, CommentsKeywordsAnyCaseAndRefusedWords) {
    FxScript script;
    EXPECT_STREQ(script.read(), "Script is NULL!!!");
    // Three commands come out of six lines. A line starting with a semicolon and an empty line are
    // skipped, leading spaces are allowed, and words after the arguments a keyword takes are
    // ignored.
    script.SetText("; a comment\n\nwait 20\n  FADE 5 and the rest\n;Off \nOff \n");
    EXPECT_EQ(script.read(), nullptr);
    ASSERT_EQ(script.m_Commands.size(), 3u);
    EXPECT_EQ(script.m_Commands[0].value, 20);
    EXPECT_EQ(script.m_Commands[1].keyword, FX_SCRIPT_FADE);
    EXPECT_EQ(script.m_Commands[2].keyword, FX_SCRIPT_OFF);
    // Off with its carriage return right after it is a word of four characters.
    script.SetText("Wait 1\r\nOff\r\nWait 2\r\n");
    EXPECT_STREQ(script.read(), "Word (Off\r) is not a keyword!!!");
    // Reading stops at the refused word. Wait 1 stays, Wait 2 is not reached, and the three
    // commands of the previous text are gone.
    EXPECT_EQ(script.m_Commands.size(), 1u);
    script.SetText("Wait 1\r\n\r\n");
    EXPECT_STREQ(script.read(), "Word (\r) is not a keyword!!!");
    // An overlong word is cut in the message.
    const std::string longWord(500, 'x');
    script.SetText(longWord.c_str());
    const std::string message = script.read();
    EXPECT_EQ(message.rfind("Word (xxx", 0), 0u);
    EXPECT_LT(message.size(), 100u);
}

TEST(FxScriptText, TheKeywordTableKeepsItsDescriptionsInWindows1250) {
    EXPECT_STREQ(g_aFxScriptKeywords[FX_SCRIPT_WAIT].name, "Wait");
    EXPECT_STREQ(g_aFxScriptKeywords[FX_SCRIPT_POSITION].format, "%f %f %f");
    // "Włączenie": l with stroke 0xB3, a with ogonek 0xB9.
    EXPECT_EQ(std::string(g_aFxScriptKeywords[FX_SCRIPT_GEN_ENABLE].description).substr(0, 4), "W\xB3\xB9"
                                                                                               "c");
    EXPECT_STREQ(g_aFxScriptKeywords[FX_SCRIPT_KEYWORD_COUNT].name, "");
    for (int i = 0; i < FX_SCRIPT_KEYWORD_COUNT; ++i) {
        // Looking a name up must lead back to its own index, so the table has to follow the order
        // of the enum and hold no name twice.
        EXPECT_EQ(fxScriptKeywordNumber(g_aFxScriptKeywords[i].name), i);
    }
}
