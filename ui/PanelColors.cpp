/*
 * Holds the table of colour schemes and copies the chosen row into the five globals that drawing
 * code reads.
 */
#include "ui/PanelColors.h"

// The columns follow the order of the globals below, and setPanelColors relies on it. In each row
// the first and last colours are equal, and all entries are opaque.
const D3DCOLOR kPanelColorScheme[kPanelColorSchemes][5] = {
    {0xFF7CA070, 0xFF141B12, 0xFF5F8055, 0xFF324129, 0xFF7CA070},
    {0xFFD7CCB3, 0xFF362E1D, 0xFFBCA980, 0xFF6D5D3A, 0xFFD7CCB3},
    {0xFFD4AF6B, 0xFF5D461B, 0xFFC99A44, 0xFF816126, 0xFFD4AF6B},
    {0xFFA89B6F, 0xFF191710, 0xFF847950, 0xFF3D3825, 0xFFA89B6F},
    {0xFFBE8658, 0xFF1B120B, 0xFF99663C, 0xFF3F2A19, 0xFFBE8658},
    {0xFFA07B6B, 0xFF12160E, 0xFF7D5D4D, 0xFF2E2C20, 0xFFA07B6B},
    {0xFF7594A3, 0xFF0F1319, 0xFF5B7982, 0xFF20373A, 0xFF7594A3},
    {0xFFC3B666, 0xFF212915, 0xFF818648, 0xFF4F4D2F, 0xFFC3B666},
    {0xFFDDDDDD, 0xFF353535, 0xFF9A9A9A, 0xFF5D5D5D, 0xFFDDDDDD},
};

D3DCOLOR g_dwPanelColor = kPanelColorScheme[0][0];
D3DCOLOR g_dwPanelTextColor = kPanelColorScheme[0][1];
D3DCOLOR g_dwPanelLightColor = kPanelColorScheme[0][2];
D3DCOLOR g_dwPanelLineColor = kPanelColorScheme[0][3];
D3DCOLOR g_dwPanelHighlightColor = kPanelColorScheme[0][4];

void setPanelColors(int scheme) {
    // Tested before the table is indexed: -1 or 9 would read outside its nine rows.
    if (scheme < 0 || scheme >= kPanelColorSchemes) {
        return;
    }
    const D3DCOLOR* colors = kPanelColorScheme[scheme];
    g_dwPanelColor = colors[0];
    g_dwPanelTextColor = colors[1];
    g_dwPanelLightColor = colors[2];
    g_dwPanelLineColor = colors[3];
    g_dwPanelHighlightColor = colors[4];
}
