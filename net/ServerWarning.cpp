/*
 * Defines the one shared warning buffer, its length and their lock.
 */
#include "net/ServerWarning.h"

char g_szServerWarning[SERVER_WARNING_SIZE];
uint8_t g_cServerWarningLength = 0;
std::mutex g_hServerWarningLock;
