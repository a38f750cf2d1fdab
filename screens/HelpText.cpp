/*
 * Copies the help text out of the program's own resources; a failure at any lookup step leads to
 * the same log line and empty string.
 */
#include "screens/HelpText.h"

#include "engine/Log.h"
#include "platform/win/WinResource.h"

std::string loadHelpText() {
    HRSRC resource = FindResource(nullptr, MAKEINTRESOURCE(kHelpResourceId), kHelpResourceType);
    HGLOBAL data = resource ? LoadResource(nullptr, resource) : nullptr;
    const auto* bytes = static_cast<const char*>(data ? LockResource(data) : nullptr);
    if (!bytes) {
        logDebug("The help text (resource %s %d) is missing\n", kHelpResourceType, kHelpResourceId);
        return std::string();
    }
    // The length comes from the resource, as no zero ends the text.
    return std::string(bytes, SizeofResource(nullptr, resource));
}
