#pragma once
// The panel colour scheme: five colours that the widgets and the code-built screens draw with instead
// of textures. The video options replace all five when the player picks another scheme.

#include "platform/d3d8/d3d8.h"

extern D3DCOLOR g_dwPanelColor;
extern D3DCOLOR g_dwPanelTextColor;
extern D3DCOLOR g_dwPanelLightColor;
extern D3DCOLOR g_dwPanelLineColor;
extern D3DCOLOR g_dwPanelHighlightColor;

// The nine schemes of the video options, each {panel, text, light, line, highlight}; 0 is the start-up
// scheme.
constexpr int kPanelColorSchemes = 9;
extern const D3DCOLOR kPanelColorScheme[kPanelColorSchemes][5];

// The five colours take the scheme's (a scheme outside 0..8 changes nothing). Windows pick them up at
// their next draw; windows that keep a colour of their own are recoloured by their screens.
void setPanelColors(int scheme);
