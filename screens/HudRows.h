#pragma once
// The loading rows' steps of the medic panel, the top bar, the party panel and the map display (the
// screen loading's rows in ScreenRows.cpp name them).

class CUI;
class CUIModule;

CUIModule* createMedicModule();
// Hidden, dropped by the computer screen and let go: the UI manager's slot empties (deleting the
// module, which deletes its root).
void dropMedicModule(CUI& ui, CUIModule* module);
CUIModule* createTopBarModule();
void hideTopBar(CUI& ui, CUIModule* module);
CUIModule* createPartyModule();
// The party panel is attached to the top bar.
void attachPartyToTopBar(CUI& ui, CUIModule* module);
// Last of the loading: the map display on the computer panel and the main panel.
void createWorldMapHud(CUI& ui);
