#include "ui/UIModuleBases.h"

CWorldMapHudBase* g_pWorldMapHud = nullptr;

void CComputerModuleBase::SetTooltip(const char*, CinWnd*) {}

void CWorldMapHudBase::Update() {}
