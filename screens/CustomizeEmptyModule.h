#pragma once
// CCustomizeEmptyModule (module id 22): the creation container's empty screen (5), which only the skills
// choice selects: no windows and no reactions.

#include "ui/UIModule.h"

class CCustomizeEmptyModule : public CUIModule {
public:
    static constexpr int kModuleId = 22;

    CCustomizeEmptyModule() {
        m_iModuleId = kModuleId;
        m_bVisible = false;
    }
};
