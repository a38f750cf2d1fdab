// The readable source form of layouts and the uilayout tool's operations: compiling, reading the
// compiled file as the client does, decompiling and compiling again byte for byte (also a file of
// another tool with values the widgets would not keep); the source lines the format cannot carry, each
// refused with its line number; what the check reports of what a layout should not hold; and the files
// that no source gives back.

#include "LayoutFixtures.h"

#include "engine/MemFile.h"
#include "tools/uilayout/LayoutWorkbench.h"
#include "ui/Button.h"
#include "ui/LayoutBuilder.h"
#include "ui/StaticText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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

// The workbench brings its own UI manager, so this fixture does not derive from LayoutTest, and a
// test that builds windows must delete them itself.
class LayoutSourceTest : public ::testing::Test {
protected:
    // A failed compile is recorded but does not stop the test; the message of the workbench is
    // shown with it.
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
        // If the source compiles after all, the failure prints that source and the error handed
        // back may be empty.
        std::string layout;
        std::string error;
        EXPECT_FALSE(bench.Compile(source, &layout, &error)) << source;
        return error;
    }
    // The decompile error of a layout file.
    std::string decompileRefusal(const std::string& layout) {
        std::string source;
        std::string error;
        EXPECT_FALSE(bench.Decompile(layout, &source, &error)) << layout;
        return error;
    }
    // The result of parseLayoutFile does not tell whether the file was whole: a file cut short is
    // expected to parse as well, so callers look at ranOut and stopped. The name "test" turns up
    // in the log line that one test looks for.
    static LayoutFile parsed(const std::string& text) {
        LayoutFile layout;
        // The file reads from this buffer, which is declared first and therefore outlives it.
        std::vector<uint8_t> bytes(text.begin(), text.end());
        CMemFile file;
        file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
        EXPECT_TRUE(parseLayoutFile(file, "test", layout));
        return layout;
    }

    uilayout::LayoutWorkbench bench;
};

// The compiled file reads whole as the records it was written from, and the client builds it.
TEST_F(LayoutSourceTest, ACompiledSourceReadsBackAsItsRecordsAndBuildsItsWidgets) {
    ASSERT_TRUE(bench.Ready());
    const std::string compiled = compile(kEveryTypeSource);
    const LayoutFile layout = parsed(compiled);
    EXPECT_FALSE(layout.stopped);
    EXPECT_FALSE(layout.ranOut);
    EXPECT_EQ(firstDifference(writeLayoutRecords(layout), compiled), "");
    // The table has the entries the source gives, by the windows' action ids.
    EXPECT_EQ(layout.table, (std::vector<int32_t>{1, 0}));
    WindowList windows;
    std::vector<CinWnd*> table;
    // The start value is no type used here, so the 7 expected below must have been stored by
    // BuildLayout.
    int type = -2;
    // Builds from the records already in memory; no archive or file name is needed, and "compiled"
    // only names the layout.
    bench.UI().BuildLayout(layout, "compiled", &windows, &table, &type, nullptr);
    ASSERT_EQ(windows.Count(), 1);
    EXPECT_EQ(type, 7);
    ASSERT_EQ(table.size(), 2u);
    // Ids count in pre-order from 0: panel is 0 and ok, its first child, is 1. The table line "ok
    // panel" thus became 1, 0 and leads back to these two windows.
    EXPECT_STREQ(table[0]->GetName(), "ok");
    EXPECT_EQ(table[1], windows[0]);
    // Child 1 is the label called title, the second line under panel in the source.
    const auto* label = dynamic_cast<CStaticText*>(windows[0]->GetChild(1));
    ASSERT_NE(label, nullptr);
    // The source is UTF-8, where the ü takes two bytes; the widget holds the single Windows-1252
    // byte FC.
    EXPECT_STREQ(label->GetText(), "Options f\xFC"
                                   "r dich");
    // Deletes the whole tree; the table entries only point into it and must not be used or deleted
    // afterwards.
    delete windows[0];
}

TEST_F(LayoutSourceTest, ADecompiledFileCompilesToTheSameBytes) {
    const std::string compiled = compile(kEveryTypeSource);
    const std::string source = decompile(compiled);
    EXPECT_NE(source.find("label title 10 40 100 14 size=9 text=\"Options für dich\""), std::string::npos);
    // The missing button has to be spelled out, since a list view that says nothing about its page
    // buttons gets its own.
    EXPECT_NE(source.find("@prev none"), std::string::npos);
    EXPECT_NE(source.find("noid=1"), std::string::npos);
    EXPECT_EQ(firstDifference(compile(source), compiled), "");
    EXPECT_EQ(decompile(compile(source)), source);
}

// A file of another tool: values the widgets would not keep, a table shorter than its type's, ids and
// counts of its own, names the source quotes, texts no quoted text gives back, a run-time window and a
// record that gives no window. Its source compiles to it byte for byte.
TEST_F(LayoutSourceTest, AnotherToolsFileKeepsEveryValueThroughItsSource) {
    LayoutFile file;
    file.version = kLayoutVersion;
    file.componentType = 14;
    // Three kinds of entry: 2 is the id of the edit box and becomes its name, -1 is an empty entry
    // and becomes "-", and 9 belongs to no window and stays as "id=9".
    file.table = {2, -1, 9};
    auto root = withId(layoutRecord(kWndPlain, "root"), 0);
    root->depth = 0.3f;
    // "#" begins a comment in a source, so this name has to come out in quotes. As the second
    // window in pre-order it would have the id 1; the 7 differs from that and must appear as
    // "id=7".
    LayoutRecord& label = addChild(*root, withId(layoutRecord(kWndStaticText, "#label"), 7));
    label.color = 0x12345678;
    label.fontColor = 0xFF00FF00;
    label.hasText = true;
    label.text = "~kept";
    label.depth = 0.7f;
    label.hasCollision = true;
    label.collisionName = "hit.tga";
    label.collisionColor = 0x0000FF;
    // The references from addChild stay good while more children are added, because they refer to
    // the records themselves and not to places in the vector.
    LayoutRecord& edit = addChild(*root, withId(layoutRecord(kWndEditBox, "say\"it"), 2));
    edit.color = 0x80FF0000;
    edit.text = "line\x01";
    addChild(*root, withId(layoutRecord(kWndArcSlide, "swing"), 3)).maxTime = 2.5f;
    LayoutRecord& box = addChild(*root, withId(layoutRecord(kWndTextBox, "box"), 4));
    // Starts zeroed, so what the two copied names do not fill stays 0.
    TextBoxStyle style{};
    std::strcpy(style.name, "Whisper");
    std::strcpy(style.fontFace, "Arial");
    style.size = -9;
    // The first style in the file has the index 5 and the second the index 0. The source must keep
    // both the order and the numbers, hence "style0.index=5" for the first.
    box.styles = {{5, style}, {0, style}};
    // Two states only; a led written from a widget has four, so the source must give the count.
    LayoutRecord& led = addChild(*root, withId(layoutRecord(kWndLed, "led"), 5));
    led.states.resize(2);
    led.states[0].stateName = "Off";
    led.states[1].stateName = "On";
    addChild(*root, withId(layoutRecord(kWndFrame, "frame"), 6)).text = "~";
    // Neither this window nor the one inside it takes part in the numbering, yet the id 11 of the
    // inner one must survive as a plain value.
    LayoutRecord& hidden = addChild(*root, layoutRecord(kWndPlain, "~hidden"));
    addChild(hidden, withId(layoutRecord(kWndPlain, "inner"), 11));
    addChild(*root, withId(layoutRecord(kWndPlain, "root"), 8));
    // This record gives no window, and windows after it under the same parent take no part in the
    // translation, so it stands last.
    addChild(*root, layoutRecord(kWndButtonToggle3, "end"));
    // `root` is empty from here on; the children have to be added before this.
    file.windows.push_back(std::move(root));
    const std::string layout = writeLayoutRecords(file);
    ASSERT_FALSE(parsed(layout).ranOut);

    const std::string source = decompile(layout);
    for (const char* part :
         {"table \"say\\\"it\" - id=9\n", "label \"#label\" 10 20 30 40", " color=12345678",
          " fontcolor=FF00FF00", " text.word=~kept", " id=7", "edit \"say\\\"it\" 10 20 30 40",
          " text.word=line\x01", " maxtime=2.5", " styles=2", " style0.index=5", "led led 10 20 30 40",
          " states=2", " title.word=~", "window ~hidden", "window inner 10 20 30 40 id=11",
          "window root 10 20 30 40 id=8", "toggle3 end"}) {
        EXPECT_NE(source.find(part), std::string::npos) << part << "\n" << source;
    }
    EXPECT_EQ(firstDifference(compile(source), layout), "");
}

// What the client reads and does not use travels through the source too: the placement, the insert-after
// name, the mouse "_PROCESS" values, the window actions, a label's statistics values and the table of a
// file of no module. The decompile used to drop them, so the source compiled to another file.
TEST_F(LayoutSourceTest, ValuesTheClientReadsAndDoesNotUseKeepTheirPlaceInTheSource) {
    // Starts from a small compiled file and edits its text. `replaced` changes the first match
    // only, so the placement, mouse and action values land in window w, which comes before the
    // label.
    std::string file = compile("component 99\nwindow w 0 0 10 10\n  label l 1 1 5 5 text=\"Hi\"\n");
    // The count rises to 3 together with the three entries: 1 is the label's id, -1 is empty and 7
    // is no window, which gives "table l - id=7".
    file = replaced(file, "UI_COMPONENTTYPE= 99\r\nTRANSLATION_TABLE:COMPONENTS= 0\r\n",
                    "UI_COMPONENTTYPE= 99\r\nTRANSLATION_TABLE:COMPONENTS= 3\r\nTRANS_TABLE_COMP_0= 1\r\n"
                    "TRANS_TABLE_COMP_1= -1\r\nTRANS_TABLE_COMP_2= 7\r\n");
    file = replaced(file, "INWND_PLACEMENT= 0", "INWND_PLACEMENT= 3");
    // The line with the window name exists only when the flag is not 0, so both are put in
    // together.
    file = replaced(file, "INWND_ISINSERTAFTER= 0\r\n",
                    "INWND_ISINSERTAFTER= 2\r\nINWND_INSERTAFTERNAME= other\r\n");
    // The value line follows only a process other than 0; process 4 with the value -9 becomes
    // "mousemove=4,-9".
    file = replaced(file, "INWND_MOUSEMOVE_PROCESS= 0\r\n",
                    "INWND_MOUSEMOVE_PROCESS= 4\r\nINWND_MOUSEMOVE_PROCESS_VALUE= -9\r\n");
    file = replaced(file, "INWND_MSG_MOUSEMCLICKDOWN_PROCESS= 0", "INWND_MSG_MOUSEMCLICKDOWN_PROCESS= 6");
    // Two actions of four values and a time, so the count is 2. In the source a semicolon parts
    // them, and the times lose their trailing zeros: 0.500000 becomes 0.5.
    file = replaced(file, "MSG2_WINDOW_ACTIONS= 0\r\n",
                    "MSG2_WINDOW_ACTIONS= 2\r\nMSG2_ACTION_VALUE_1= 1\r\nMSG2_ACTION_VALUE_2= 2\r\n"
                    "MSG2_ACTION_VALUE_3= 3\r\nMSG2_ACTION_VALUE_4= 4\r\nMSG2_ACTION_TIME= 0.500000\r\n"
                    "MSG2_ACTION_VALUE_1= 5\r\nMSG2_ACTION_VALUE_2= 6\r\nMSG2_ACTION_VALUE_3= 7\r\n"
                    "MSG2_ACTION_VALUE_4= 8\r\nMSG2_ACTION_TIME= -2.250000\r\n");
    file = replaced(file, "EDIT_SHOWSTATS= 0\r\nEDIT_STATSID= -1", "EDIT_SHOWSTATS= 1\r\nEDIT_STATSID= 12");
    const LayoutFile layout = parsed(file);
    ASSERT_FALSE(layout.ranOut);
    EXPECT_EQ(layout.table, (std::vector<int32_t>{1, -1, 7}));
    std::string warning = "x";
    std::string source;
    std::string error;
    ASSERT_TRUE(bench.Decompile(file, &source, &error, &warning)) << error;
    for (const char* part :
         {"table l - id=7\n", " placement=3", " insertafter=other", " insertafter.flag=2", " mousemove=4,-9",
          " mousemiddle=6", " actions=1,2,3,4,0.5;5,6,7,8,-2.25", " showstats=1", " statsid=12"}) {
        EXPECT_NE(source.find(part), std::string::npos) << part << "\n" << source;
    }
    EXPECT_EQ(firstDifference(compile(source), file), "");
    EXPECT_EQ(warning, "");
}

// What the source does not keep (key texts, window numbers, parent names, spacing, entries beyond the
// client's limits) compiles to other bytes: the decompile says from which line on.
TEST_F(LayoutSourceTest, TheDecompileWarnsOfBytesItsSourceDoesNotGiveBack) {
    const std::string whole = compile(kEveryTypeSource);
    std::string warning;
    std::string source;
    std::string error;
    ASSERT_TRUE(bench.Decompile(replaced(whole, "INWND_DEPTH=", "DEPTH_OF_IT="), &source, &error, &warning));
    EXPECT_EQ(warning.rfind("the source compiles to other bytes from line ", 0), 0u) << warning;
    EXPECT_NE(warning.find("(\"DEPTH_OF_IT= 0.900000\" becomes \"INWND_DEPTH= 0.900000\")"),
              std::string::npos)
        << warning;
    // Without the carriage returns the bytes differ on each line that had one, yet no warning may
    // come: the comparison leaves line ends out.
    std::string lineFeeds = whole;
    lineFeeds.erase(std::remove(lineFeeds.begin(), lineFeeds.end(), '\r'), lineFeeds.end());
    ASSERT_TRUE(bench.Decompile(lineFeeds, &source, &error, &warning));
    EXPECT_EQ(warning, "") << "line ends are no difference";
}

// A number outside the range of its type, or not finite, reads as 0: the check reports it and no source
// gives it back. A child count of 4294967296 read as 0, and a depth "nan" as a NaN that left the drawing
// order undefined, while the check called the file good.
TEST_F(LayoutSourceTest, ANumberOutsideItsRangeIsAProblem) {
    // Both windows have the same depth, so the replacement reaches w, the first of the two.
    const std::string file =
        compile("component 99\nwindow w 0 0 1 1 depth=0.25\n  window c 0 0 1 1 depth=0.25\n");
    // `word` is the number as it stands in the file; the log must quote it unchanged.
    struct Case {
        const char* from;
        const char* to;
        const char* word;
    };
    // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold.
    const Case cases[] = {
        {"INWND_CHILDCOUNT= 1", "INWND_CHILDCOUNT= 4294967296", "4294967296"},
        {"INWND_DEPTH= 0.250000", "INWND_DEPTH= nan", "nan"},
        {"INWND_DEPTH= 0.250000", "INWND_DEPTH= -inf", "-inf"},
        {"INWND_DEPTH= 0.250000", "INWND_DEPTH= Infinity", "Infinity"},
    };
    for (const Case& c : cases) {
        const std::string whole = replaced(file, c.from, c.to);
        ASSERT_NE(whole, file) << c.from;
        LayoutLog log;
        const uilayout::LayoutReport report = bench.Check(whole, "test");
        EXPECT_NE(
            report.problems.find("1 number(s) outside the range of their type: the client reads them as 0"),
            std::string::npos)
            << c.word << ": " << report.problems;
        EXPECT_EQ(decompileRefusal(whole).rfind("a number lies outside the range of its type", 0), 0u)
            << c.word;
        EXPECT_NE(log.Text().find(std::string("CMemFile: the number ") + c.word +
                                  " lies outside the range of its type"),
                  std::string::npos)
            << c.word;
    }
}

// A file the client does not read whole, or with a word the writer cannot write, has no source.
TEST_F(LayoutSourceTest, FilesNoSourceGivesBackAreRefused) {
    const std::string whole = compile(kEveryTypeSource);
    // The cut at half length leaves fewer records than the counts at the front announce.
    EXPECT_EQ(decompileRefusal(whole.substr(0, whole.size() / 2)),
              "the file ends before what it announces: no source gives it back");
    // 40 is no window type the client knows; it stops there, which is told apart from a file that
    // ends early.
    EXPECT_EQ(decompileRefusal(replaced(whole, "INWND_TYPE= 16", "INWND_TYPE= 40"))
                  .rfind("the client stops reading the file early", 0),
              0u);
    // The length 18 is needed because a plain C string would end at the 0 byte: 14 characters up
    // to "ti", the 0, and three more.
    EXPECT_EQ(decompileRefusal(replaced(whole, "INWND_NAME= title", std::string("INWND_NAME= ti\0tle", 18))),
              "a word holds the byte 0, where a layout file's word ends: no source gives it back");
}

TEST_F(LayoutSourceTest, TheReaderTellsAFileThatEndsEarly) {
    const std::string whole = compile(kEveryTypeSource);
    EXPECT_FALSE(parsed(whole).ranOut);
    // Opened after the whole file was read, so the line looked for below comes from one of the two
    // short reads.
    LayoutLog log;
    EXPECT_TRUE(parsed(whole.substr(0, whole.size() - 20)).ranOut);
    // A count beyond the records that follow.
    EXPECT_TRUE(parsed(replaced(whole, "INWND_CONT= 1", "INWND_CONT= 2")).ranOut);
    EXPECT_NE(log.Text().find("Layout test: the file ends early; what it lacks reads as zeros\n"),
              std::string::npos);
}

// What the file can carry but a layout should not hold compiles, and the check reports it.
TEST_F(LayoutSourceTest, TheCheckReportsWhatALayoutShouldNotHold) {
    // Ten plain windows fill the components 0 to 9, so p9 sits at the place 9 that is kept for the
    // text area.
    std::string chat = "component 99\nchat c 0 0 10 10\n";
    for (int i = 0; i < 10; ++i) {
        chat += "  @component window p" + std::to_string(i) + " 0 0 1 1\n";
    }
    const std::pair<std::string, const char*> cases[] = {
        {"component 99\nwindow w 0 0 1 1\n  window ~hidden 0 0 1 1\n",
         "window ~hidden: a window name beginning with \"~\" is a run-time window"},
        {"component 99\nchat c 0 0 10 10\n  window child 0 0 1 1\n",
         "window c: a chat window holds no children"},
        {"component 99\nlist l 0 0 10 10\n  window child 0 0 1 1\n",
         "window l: a list view holds no children"},
        {"component 99\nwindow twice 0 0 1 1\n  window twice 0 0 1 1\n",
         "window twice: the name is used twice"},
        {"component 99\nwindow w 0 0 1 1\n  icon i 0 0 1 1\n",
         "window i: a record of type 5 gives no window"},
        {chat, "window c: component 9 of a chat window is its text area: a textbox"},
    };
    // Each source must compile first; the problem is a matter for the check alone.
    for (const auto& [source, problem] : cases) {
        const uilayout::LayoutReport report = bench.Check(compile(source), "test");
        EXPECT_NE(report.problems.find(problem), std::string::npos) << source << "\n-> " << report.problems;
    }
    // The counterpart to the cases above: a layout with nearly the same kinds of windows must give
    // no report.
    EXPECT_EQ(bench.Check(compile(kEveryTypeSource), "test").problems, "");
    // The page buttons a list view makes for itself carry run-time names inside its block: they are no
    // stored run-time windows.
    const std::string list = compile("component 99\nlist l 0 0 10 10\n");
    EXPECT_NE(list.find("INWND_NAME= ~ButtonNext"), std::string::npos);
    EXPECT_EQ(bench.Check(list, "test").problems, "");
}

TEST_F(LayoutSourceTest, PropertiesLeftOutKeepTheWidgetsResetValues) {
    const std::string compiled = compile("component 99\nbutton plain 1 2 3 4\n");
    EXPECT_NE(compiled.find("INWND_DEPTH= 0.500000\r\nINWND_COLOR= FFFFFFFF\r\n"), std::string::npos);
    EXPECT_NE(compiled.find("INBUTTON_TYPE= 0\r\n"), std::string::npos);
    // Values equal to the widget's defaults are left out, so only the name and the rectangle come
    // back, and no id, since 0 is what the count gives.
    EXPECT_EQ(decompile(compiled), "component 99\n\nbutton plain 1 2 3 4\n");
}

TEST_F(LayoutSourceTest, WhatTheFormatCannotCarryIsRefusedWithItsLine) {
    const std::string longName(64, 'n');
    // `error` is the start of the message, line number included; lines count from 1 with the
    // component line as the first.
    struct Case {
        std::string source;
        const char* error;
    };
    // A table error names the line of the table and, where one window is meant, that window's line
    // in brackets. The counts pin the limits: styles run from 0 to 19, so styles=21 and style20
    // both fail, and led states from 0 to 3.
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
        {"component 7\ntable twice\nwindow twice 0 0 1 1\n  window twice 0 0 1 1\n",
         "line 2: table entry 0 names twice, which 2 windows are called"},
        {"component 7\ntable hidden\nwindow w 0 0 1 1\n  window ~x 0 0 1 1\n    window hidden 0 0 1 1\n",
         "line 2: table entry 0 names hidden (line 5), which takes no part in the translation"},
        {"component 7\ntable after\nwindow w 0 0 1 1\n  toggle3 t 0 0 1 1\n  window after 0 0 1 1\n",
         "line 2: table entry 0 names after (line 5), which takes no part in the translation"},
        {"component 7\ntable w\nwindow w 0 0 1 1 id=5\n",
         "line 2: table entry 0 names w (line 3), which the client does not reach by its action id 5"},
        {"component 7\ntable id=x\nwindow w 0 0 1 1\n", "line 2: table entry 0: \"id=x\" is no id=N"},
        {"component 99\nwindow w 0 0 1 1 id=x\n", "line 2: id: \"x\" is no integer"},
        {"component 99\nlabel b 0 0 1 1 text.word=\"a b\"\n",
         "line 2: text.word: the word \"a b\" is not one word"},
        {"component 99\ntextbox t 0 0 1 1 styles=21\n", "line 2: styles: \"21\" is no count from 0 to 20"},
        {"component 99\nled l 0 0 1 1 states=5\n", "line 2: states: \"5\" is no count from 0 to 4"},
        {"component 99\ntextbox t 0 0 1 1 styles=2 style3.size=9\n",
         "line 2: style 2 needs a name and a font (style2.name=, style2.font=)"},
        {"component 99\nled l 0 0 1 1 states=0 states=1\n",
         "line 2: picture state 0 needs a name (state0.name=)"},
        {"component 99\nwindow " + longName + " 0 0 1 1\n", "line 2: the name nnn"},
        {"component 99\nwindow \"\" 0 0 1 1\n", "line 2: a window name is one word"},
        {"component 99\ntextbox t 0 0 1 1 style20.name=x\n", "line 2: textbox has no property style20.name"},
        {"component 99\nled l 0 0 1 1 state4.name=x\n", "line 2: led has no property state4.name"},
        {"component 4\ntable a b c d e\n", "line 2: component type 4 has a table of 4 entries"},
        {"component 99\nwindow w 0 0 1 1\n\tbutton b 0 0 1 1\n", "line 3: indent with blanks, not tabs"},
        {"component 99\nwidget w 0 0 1 1\n", "line 2: \"widget\" is no window type"},
        {"component 99\nlabel b 0 0 1 1 text=\"open\n", "line 2: a quote is not closed"},
        {"component 99\nwindow w 0 0 1 1 insertafter.flag=3\n",
         "line 2: insertafter.flag needs the window name (insertafter=)"},
        {"component 99\nwindow w 0 0 1 1 insertafter=x insertafter.flag=0\n",
         "line 2: insertafter.flag=0 leaves no place for the window name"},
        {"component 99\nwindow w 0 0 1 1 mouseleft=0,4\n",
         "line 2: mouseleft: a value follows only a process other than 0"},
        {"component 99\nwindow w 0 0 1 1 actions=1,2,3,4\n", "line 2: actions: \"1,2,3,4\" is no action"},
        {"component 99\nwindow w 0 0 1 1\n  window v 0 0 1 1 noid=1 actions=1,2,3,4,5\n",
         "line 3: window actions need an action id: v has none"},
    };
    // The second call of refusal only serves the failure message and runs only when the comparison
    // fails.
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.source).rfind(c.error, 0), 0u) << c.source << "\n-> " << refusal(c.source);
    }
    std::string chat = "component 99\nchat c 0 0 10 10\n";
    // Nine windows take the places 0 to 8; the textbox added next is then component 9, and p10 is
    // the eleventh.
    for (int i = 0; i < 9; ++i) {
        chat += "  @component window p" + std::to_string(i) + " 0 0 1 1\n";
    }
    chat += "  @component textbox text 0 0 1 1\n  @component window p10 0 0 1 1\n";
    compile(chat);
    EXPECT_EQ(
        refusal(chat + "  @component window p11 0 0 1 1\n").rfind("line 14: a chat window has at most 11", 0),
        0u);
}

} // namespace
