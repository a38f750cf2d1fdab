#pragma once
// CTargetStatsView: the selection view that describes the creature or player the player points at or
// has selected: its name, a text for its state of health and one that compares its strength with the
// player's, and the buttons Deselect and Trade. The computer screen feeds it the creature under the
// cursor or picked by the target keys and refreshes it every frame; the refresh looks at the target
// only every 50th call, hiding the view for a target that left and dropping the selection of a dead
// one.

#include "screens/SelView.h"

#include <optional>
#include <string>

class Model;

// The health texts (classes 0 to 9) and the strength texts (0 to 10); the party page shows the same
// health texts. Each fills a 64-byte slot at most.
constexpr int kHealthClasses = 10;
constexpr int kStrengthClasses = 11;
extern const char* const kHealthTexts[kHealthClasses];
extern const char* const kStrengthTexts[kStrengthClasses];

// The class of a health pool: full (ratio 1 or more) and a negative ratio 0, then 1 to 9 down to 0;
// the ratio is logged as "Health %.2f\n". A maximum of 0 or below has no ratio: class 0.
int healthClass(float current, float maximum);
// The class of the player's level minus the creature's (logged as "Exp %.2f\n"): 0 hopeless to 10
// trivial.
int strengthClass(float playerLevel, float creatureLevel);
// "<name> <health text> <strength text>", "Somebody" for an empty name, cut to 255 characters.
std::string targetDescription(const char* name, int health, int strength);

class CTargetStatsView : public CSelView {
public:
    static constexpr int kRefreshEvery = 50;

    CTargetStatsView(const char* name, const FRect& rect, IDirect3DDevice8* device, CinWnd* parent,
                     CUIModule* owner);

    // The creature becomes the target and is described; an unchanged name with unchanged classes
    // leaves the description as it is.
    void DescribeStrength(Model* creature);
    // Every 50th call: the target looked up among the player logic's creatures, shown and described
    // while it is there and alive, else the view fades out (a dead target also ends the selection).
    void Refresh();
    // No target (-1); nothing else.
    void ClearTarget() { m_iTarget = -1; }

    int GetTarget() const { return m_iTarget; }
    int GetHealthClass() const { return m_iHealthClass; }
    int GetStrengthClass() const { return m_iStrengthClass; }
    const std::optional<std::string>& GetKeptName() const { return m_KeptName; }
    int GetCountdown() const { return m_iCountdown; }

private:
    int m_iCountdown = kRefreshEvery;
    int m_iStrengthClass = 0;
    int m_iHealthClass = 0;
    // The name of the last description (none before the first).
    std::optional<std::string> m_KeptName;
    int m_iTarget = -1;
};
