#pragma once
// uiview's layout mode: one layout shown by the UI manager with live input instead of the gallery.
// The layout is a source file (".uilayout", compiled first on a workbench of the layout tool) or an
// entry of a game archive; the archive, when given, is the game archive for the textures.

#include <memory>
#include <string>

class CArchiveFile;
class CUI;

class LayoutView {
public:
    LayoutView();
    ~LayoutView();
    // Before the UI manager exists: opens the archive and compiles a source; false with a message.
    bool prepare(const std::string& layout, const std::string& archivePath);
    // Reads the layout into the UI manager's window list; false with a message.
    bool open(CUI& ui);

private:
    std::string m_Layout;
    std::string m_Compiled;
    bool m_bSource = false;
    std::unique_ptr<CArchiveFile> m_pArchive;
};
