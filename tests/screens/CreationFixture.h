#pragma once
// The name and statistics screens of character creation under test: the choice fixture with race images
// of known layers, a word list whose answers the test sets (counting its calls), and the way to each
// screen a player takes (New on the free third slot, Next, a name typed, Next).

#include "tests/screens/ChoiceFixture.h"

#include "net/CharacterNames.h"
#include "screens/CustomizeStartModule.h"
#include "screens/CustomizeStatsModule.h"

#include <set>
#include <string>
#include <vector>

// The names-check word list with scripted answers: CheckText refuses the texts of `refused`, CheckOwnName
// answers `ownAnswer`; every call is noted.
class ScriptedNames : public CharacterNames {
public:
    using CharacterNames::CharacterNames;
    int CheckText(const char* text) const override {
        checked.emplace_back(text);
        return refused.count(text) != 0 ? 0 : 1;
    }
    int CheckOwnName() const override {
        ++ownChecks;
        return ownAnswer;
    }

    std::set<std::string> refused;
    int ownAnswer = 0;
    mutable std::vector<std::string> checked;
    mutable int ownChecks = 0;
};

class CreationScreenTest : public ChoiceTest {
protected:
    CreationScreenTest() = default;
    explicit CreationScreenTest(bool gl) : ChoiceTest(gl) {}
    // On OpenGL at a display mode of that size.
    CreationScreenTest(int width, int height) : ChoiceTest(width, height) {}

    // The race images: A with two variants of slots 1, 4 and 5, three of slot 2 and none of slot 3; B
    // and C with two of each slot.
    void SetUp() override;
    void TearDown() override;

    // New on the third slot, Next: the name screen with the focus in its name box.
    void reachNameScreen();
    // The name screen, the name typed, Next: the statistics screen.
    void reachStatsScreen(const char* name = "Rowan");
    // The local player's world logic asks this list from now on (until the test ends).
    ScriptedNames& scriptNames();
    // The menu's Next, Back, Cancel or Finish as the container hands it on.
    void menuClick(const char* name);

    CCustomizeStartModule* start = nullptr;
    CCustomizeStatsModule* stats = nullptr;

private:
    KnownCharacters* m_pSavedNames = nullptr;
    ScriptedNames* m_pScripted = nullptr;
};

class CreationScreenGLTest : public CreationScreenTest {
protected:
    CreationScreenGLTest() : CreationScreenTest(true) {}
};
