// The readable source form of layouts and the uilayout tool's operations: compiling, reading the
// compiled file as the client does and writing it again, decompiling and compiling again, byte for
// byte; and the source lines the format cannot carry, each refused with its line number.

#include "LayoutFixtures.h"

#include "engine/MemFile.h"
#include "tools/uilayout/LayoutWorkbench.h"
#include "ui/Button.h"
#include "ui/LayoutBuilder.h"
#include "ui/StaticText.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kEveryTypeSource = R"(# one window of every type a layout can create
component 7
table ok panel

slide panel 0 0 800 600 texture=panel.tga texsize=512x512 pixels=0,0,400,300 depth=0.9 second=-780,0
  button ok 10 10 64 24 state1.texture=ok.tga state1.texsize=64x72 state1.pixels=0,24,64,48 mode=1
  label title 10 40 100 14 text="Options für dich" size=9
  list items 10 60 200 100 element=40x40
    @next button nextPage 180 0 20 20
    @prev none
    @selection window sel 0 0 40 40
  chat chat 0 -33 300 50 min=200x60
    @component window corner 0 0 30 30 texture=corner.tga
  frame box 300 300 200 100 title="Sound" size=8
    textbutton okay 10 70 60 20 caption="OK" collision=okhit.tga collisioncolor=0000FF00
  edit name 5 200 150 40 text="two\nlines" maxlen=40 password=1
  menu tree 500 200 150 200 file=ui\medic.uim
    @marker led marker 0 0 8 8
  led lamp 700 10 16 16 state0.texture=led.tga state0.texsize=16x16 state0.pixels=0,0,16,16
  cursor pointer 0 0 1 1 state1.name=Hand depth=0.05
  textbox log 10 10 100 100 indent=8 style3.name=Whisper style3.font="Times New Roman" style3.color=FF00FF00
  swing door 400 0 100 100 angle1=30 angle2=-45.5 pivotx=10 pivoty=90
  gauge gauge 120 120 64 64 showstats=1 statsid=3
  bar bar 5 120 100 10 end=200 position=150 noid=1
)";

class LayoutSourceTest : public ::testing::Test {
protected:
    std::string compile(const std::string& source) {
        std::string layout;
        std::string error;
        EXPECT_TRUE(bench.Compile(source, &layout, &error)) << error;
        return layout;
    }
    std::string decompile(const std::string& layout) {
        std::string source;
        std::string error;
        EXPECT_TRUE(bench.Decompile(layout, &source, &error)) << error;
        return source;
    }
    // The compile error of a source.
    std::string refusal(const std::string& source) {
        std::string layout;
        std::string error;
        EXPECT_FALSE(bench.Compile(source, &layout, &error)) << source;
        return error;
    }

    uilayout::LayoutWorkbench bench;
};

TEST_F(LayoutSourceTest, ACompiledSourceReadsAndWritesBackByteForByte) {
    ASSERT_TRUE(bench.Ready());
    const std::string compiled = compile(kEveryTypeSource);
    LayoutFile layout;
    std::vector<uint8_t> bytes(compiled.begin(), compiled.end());
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    ASSERT_TRUE(parseLayoutFile(file, "compiled", layout));
    EXPECT_FALSE(layout.stopped);
    WindowList windows;
    std::vector<CinWnd*> table;
    int type = -2;
    bench.UI().BuildLayout(layout, "compiled", &windows, &table, &type, nullptr);
    ASSERT_EQ(windows.Count(), 1);
    EXPECT_EQ(type, 7);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_STREQ(table[0]->GetName(), "ok");
    EXPECT_EQ(table[1], windows[0]);
    const auto* label = dynamic_cast<CStaticText*>(windows[0]->GetChild(1));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetText(), "Options f\xFC"
                                   "r dich");
    std::string again;
    std::string error;
    ASSERT_TRUE(
        CUI::writeLayoutFile(&again, type, table.data(), static_cast<int>(table.size()), windows, &error))
        << error;
    EXPECT_EQ(firstDifference(again, compiled), "");
    delete windows[0];
}

TEST_F(LayoutSourceTest, ADecompiledFileCompilesToTheSameBytes) {
    const std::string compiled = compile(kEveryTypeSource);
    const std::string source = decompile(compiled);
    EXPECT_NE(source.find("label title 10 40 100 14 size=9 text=\"Options für dich\""), std::string::npos);
    EXPECT_NE(source.find("@prev none"), std::string::npos);
    EXPECT_NE(source.find("noid=1"), std::string::npos);
    EXPECT_EQ(firstDifference(compile(source), compiled), "");
    EXPECT_EQ(decompile(compile(source)), source);
}

TEST_F(LayoutSourceTest, PropertiesLeftOutKeepTheWidgetsResetValues) {
    const std::string compiled = compile("component 99\nbutton plain 1 2 3 4\n");
    EXPECT_NE(compiled.find("INWND_DEPTH= 0.500000\r\nINWND_COLOR= FFFFFFFF\r\n"), std::string::npos);
    EXPECT_NE(compiled.find("INBUTTON_TYPE= 0\r\n"), std::string::npos);
    EXPECT_EQ(decompile(compiled), "component 99\n\nbutton plain 1 2 3 4\n");
}

TEST_F(LayoutSourceTest, WhatTheFormatCannotCarryIsRefusedWithItsLine) {
    const std::string longName(64, 'n');
    struct Case {
        std::string source;
        const char* error;
    };
    const Case cases[] = {
        {"component 99\nwindow a 0 0 1 1\nlabel b 0 0 1 1 text=\"\xE6\x97\xA5\"\n",
         "line 3: text: the text holds a character outside Windows-1252"},
        {"component 99\nlabel b 0 0 1 1 text=\"a_b\"\n", "line 2: text: the text \"a_b\" cannot be written"},
        {"component 99\nframe f 0 0 1 1 title=\"NONE\"\n",
         "line 2: title: the text \"NONE\" cannot be written"},
        {"component 99\nedit e 0 0 1 1 text=\"a b\"\n",
         "line 2: text: the edit text \"a b\" cannot be written"},
        {"component 7\ntable next\nlist l 0 0 10 10\n  @next button next 0 0 1 1\n",
         "line 2: table entry 0 names next (line 4), which is held in a list"},
        {"component 7\ntable inner\nchat c 0 0 10 10\n  @component window inner 0 0 1 1\n",
         "line 2: table entry 0 names inner (line 4)"},
        {"component 7\ntable ghost\nwindow w 0 0 1 1\n", "line 2: table entry 0 names no window: ghost"},
        {"component 7\ntable w\nwindow w 0 0 1 1 noid=1\n",
         "line 2: table entry 0 names w (line 3), which has noid=1"},
        {"component 99\nwindow w 0 0 1 1\n  window ~hidden 0 0 1 1\n",
         "line 3: a window name beginning with \"~\""},
        {"component 99\nchat c 0 0 10 10\n  window child 0 0 1 1\n", "line 3: a chat holds no children"},
        {"component 99\nlist l 0 0 10 10\n  window child 0 0 1 1\n", "line 3: a list holds no children"},
        {"component 99\nwindow w 0 0 1 1 depth=1.5\n", "line 2: the depth 1.5 lies outside 0..1"},
        {"component 99\nwindow w 0 0 1 1 depth=-0.1\n", "line 2: the depth -0.1 lies outside 0..1"},
        {"component 99\nwindow " + longName + " 0 0 1 1\n", "line 2: the name nnn"},
        {"component 99\nwindow twice 0 0 1 1\n  window twice 0 0 1 1\n",
         "line 3: the name twice is used twice"},
        {"component 99\ntextbox t 0 0 1 1 style20.name=x\n", "line 2: textbox has no property style20.name"},
        {"component 99\nled l 0 0 1 1 state4.name=x\n", "line 2: led has no property state4.name"},
        {"component 4\ntable a b c d e\n", "line 2: component type 4 has a table of 4 entries"},
        {"component 99\nwindow w 0 0 1 1\n\tbutton b 0 0 1 1\n", "line 3: indent with blanks, not tabs"},
        {"component 99\nwidget w 0 0 1 1\n", "line 2: \"widget\" is no window type"},
        {"component 99\nlabel b 0 0 1 1 text=\"open\n", "line 2: a quote is not closed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.source).rfind(c.error, 0), 0u) << c.source << "\n-> " << refusal(c.source);
    }
    std::string chat = "component 99\nchat c 0 0 10 10\n";
    for (int i = 0; i < 9; ++i) {
        chat += "  @component window p" + std::to_string(i) + " 0 0 1 1\n";
    }
    EXPECT_EQ(
        refusal(chat + "  @component window p9 0 0 1 1\n").rfind("line 12: component 9 of a chat window", 0),
        0u);
    chat += "  @component textbox text 0 0 1 1\n  @component window p10 0 0 1 1\n";
    compile(chat);
    EXPECT_EQ(
        refusal(chat + "  @component window p11 0 0 1 1\n").rfind("line 14: a chat window has at most 11", 0),
        0u);
}

} // namespace
