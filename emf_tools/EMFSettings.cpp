/*
 * Gives the shared terrain settings their starting values, used until other code changes them.
 */
#include "emf_tools/EMFSettings.h"

IDirect3DDevice8* g_pEMFDevice = nullptr;
int g_iEMFTextureDetail = 1;
int g_iEMFMaxTextureWidth = 2048;
int g_iEMFMaxTextureHeight = 2048;
int g_iEMFWaterSize = 128;
double g_dEMFWaterInterval = 0.1;
bool g_bEMFZBias = false;
D3DCOLOR g_dwEMFLightValue = 0;
