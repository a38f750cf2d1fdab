#pragma once
// The computer screen's tests on the screen fixture: the module the game rows loaded, a fresh one
// bound to the same layout for a table row, the world's ticks of scenario "basic" with frames between
// them, and the packets the server read.

#include "tests/screens/ScreenFixture.h"

#include "logic/Model.h"
#include "screens/ComputerModule.h"
#include "screens/SelView.h"
#include "screens/TargetStatsView.h"
#include "ui/SlideWindow.h"

#include <algorithm>
#include <functional>

template <typename Base> class ComputerFixtureOf : public Base {
protected:
    CComputerModule* computer() const {
        return this->template module<CComputerModule>(UIModuleKind::Computer);
    }

    // A new computer module in the UI manager's slot (the one before is deleted; its windows stay,
    // hidden), bound to "ui\computer.ui" and shown: for a table row that starts from no flags.
    CComputerModule* freshComputer() {
        hideAll();
        auto* fresh = new CComputerModule;
        this->ui->SetModule(UIModuleKind::Computer, fresh);
        this->ui->LoadModuleLayout(fresh, "ui\\computer.ui", CComputerModule::kSlots);
        fresh->Show(true);
        return fresh;
    }

    // The panel slid into its first position (the start-up's hiding slid it out).
    void panelOnScreen() {
        CSlideWindow* panel = computer()->GetSlideWindow();
        ASSERT_NE(panel, nullptr);
        if (!panel->IsInFirstPosition() || panel->IsMoving()) {
            if (!panel->IsMoving()) {
                panel->Transit();
            }
            ASSERT_TRUE(
                this->frameUntil([&] { return !panel->IsMoving() && panel->IsInFirstPosition(); }, 100));
        }
    }

    // The world ticks, with frames after each, until the condition holds (at most `ticks` ticks).
    bool tickUntil(const std::function<bool()>& condition, int ticks = 60) {
        for (int i = 0; i < ticks; ++i) {
            this->server().stepWorld();
            if (this->frameUntil(condition, 10, 16)) {
                return true;
            }
        }
        return false;
    }

    // In the world with the cast and the wolves on the client.
    void enterWorldWithCreatures() {
        ASSERT_NO_FATAL_FAILURE(this->enterWorld());
        ASSERT_TRUE(tickUntil([] { return creature(4101) && creature(4102) && creature(5001); }));
    }

    // The creature of the id in the player logic's maps, or null.
    static Model* creature(int32_t id) {
        Model* found = findPlayerLogicCreature(id);
        return found && found->m_iId == id ? found : nullptr;
    }

    // The server read a packet of the kind with the step (and the value, when given).
    bool serverRead(testserver::ClientPacket::Kind kind, int32_t step,
                    const std::function<bool(int32_t)>& value = nullptr) const {
        const std::vector<testserver::ClientPacket> packets = this->receivedPackets();
        return std::any_of(packets.begin(), packets.end(), [&](const testserver::ClientPacket& packet) {
            return packet.kind == kind && packet.stepId == step && (!value || value(packet.value));
        });
    }

private:
    void hideAll() {
        if (CComputerModule* old = computer()) {
            old->HideViews();
            if (CinWnd* root = old->GetRootWindow()) {
                root->Show(false, false, CinWnd::kNow);
            }
        }
    }
};

using ComputerTest = ComputerFixtureOf<ScreenTest>;
using ComputerGLTest = ComputerFixtureOf<ScreenGLTest>;
