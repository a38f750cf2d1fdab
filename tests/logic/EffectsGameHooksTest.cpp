// The client's data-directory hook of the effects: the directory table's paths by key.

#include "client/EffectsGameHooks.h"
#include "LogicFiles.h"
#include "fx/FxGameHooks.h"

TEST(EffectsGameHooksTest, DataDirectoriesComeFromTheDirectoryTable) {
    ScratchGameDir dir("fx_hooks");
    char out[256] = "untouched";
    EXPECT_FALSE(effectsDataDirectory("FXDirectory", out, sizeof(out)));
    dir.writeText("logicinfo2.txt", "MainDirectory data\\\nFXDirectory fx\\\nend\n");
    dir.openTables();
    wireEffectsGameHooks();
    const auto hook = fxGameHooks().dataDirectory;
    ASSERT_EQ(hook, &effectsDataDirectory);
    ASSERT_TRUE(hook("FXDirectory", out, sizeof(out)));
    EXPECT_EQ(std::string(out), dir.gameDir() + "data\\fx\\");
    EXPECT_FALSE(hook("NoSuchDirectory", out, sizeof(out)));
    // A path that does not fit the caller's buffer is not cut.
    char small[8] = "small";
    EXPECT_FALSE(hook("FXDirectory", small, sizeof(small)));
    EXPECT_STREQ(small, "small");
    setFxGameHooks(FxGameHooks{});
}
