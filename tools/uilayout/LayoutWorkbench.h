#pragma once
// What the layout tools need to build widgets outside the client: a device on the back end in use
// (the null one in the tools), a texture manager, a font cache and a UI manager, published as the
// globals the widgets use while the workbench lives; and on it the tools' operations: compiling a
// source into a layout file, decompiling a layout file into a source, and checking a layout file.

#include "tools/uilayout/LayoutSource.h"
#include "ui/LayoutRecord.h"

#include <map>
#include <memory>
#include <string>

class CArchiveFile;
class CFontCache;
class CUI;
class TextureManager;
class IDirect3D8;
class IDirect3DDevice8;

namespace uilayout {

// What a check found.
struct LayoutReport {
    bool read = false;
    int componentType = -1;
    int windows = 0;
    // One line each; problems fail the check, warnings do not.
    std::string problems;
    std::string warnings;
};

class LayoutWorkbench {
public:
    LayoutWorkbench();
    ~LayoutWorkbench();
    LayoutWorkbench(const LayoutWorkbench&) = delete;
    LayoutWorkbench& operator=(const LayoutWorkbench&) = delete;

    // False when no device could be made.
    bool Ready() const { return m_pUI != nullptr; }
    CUI& UI() { return *m_pUI; }
    // The reset values of a type's widget as a record; null for a type a layout cannot create.
    const LayoutRecord* Defaults(int type);
    LayoutDefaults DefaultsFunction() {
        return [this](int type) { return Defaults(type); };
    }

    // A source into layout file text; false with the reason.
    bool Compile(const std::string& source, std::string* layout, std::string* error);
    // Layout file bytes into a source from their records; false with the reason (also for a file the
    // client does not read whole, one with a number outside the range of its type and one with the byte 0
    // in a word: no source gives those back). The source compiles to the records' bytes; when those are
    // not the file's own (line ends aside), warning (when given) says from which line on.
    bool Decompile(const std::string& layout, std::string* source, std::string* error,
                   std::string* warning = nullptr);
    // Reads layout file bytes as the client does and says what came of it; with an archive also checks
    // the pictures the layout names (LayoutCheck.h).
    LayoutReport Check(const std::string& layout, const char* name, CArchiveFile* archive = nullptr);

private:
    IDirect3D8* m_pD3D = nullptr;
    IDirect3DDevice8* m_pDevice = nullptr;
    std::unique_ptr<TextureManager> m_pTextures;
    std::unique_ptr<CFontCache> m_pFonts;
    std::unique_ptr<CUI> m_pUI;
    std::map<int, std::unique_ptr<LayoutRecord>> m_Defaults;
};

} // namespace uilayout
