#pragma once
// A device on the null back end that also keeps the vertices of every draw from caller memory, a game
// archive for the window textures, a recording screen module, and TGA writers for collision pictures.

#include "tests/engine/EngineTestDevice.h"

#include "engine/FontCache.h"
#include "engine/TextureManager.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/sys/SysClock.h"
#include "ui/InWnd.h"
#include "ui/UI.h"
#include "ui/UIModuleBases.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Where the tests' clock starts: a fixed reading, so that a time computed from it (a fade started
// 125 ms ago) never depends on the process's age nor meets Show's "now".
constexpr uint64_t kTestClockStart = 60'000'000;

// One draw as the back end received it.
struct RecordedDraw {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    DWORD fvf = 0;
    D3D8DrawState state;
    std::vector<UIVertex> vertices;
};

class RecordingBackend : public D3D8NullBackend {
public:
    void draw(const D3D8DrawCall& call) override {
        if (recording) {
            RecordedDraw draw;
            draw.type = call.type;
            draw.primitiveCount = call.primitiveCount;
            draw.fvf = call.fvf;
            draw.state = *call.state;
            if (call.userVertices && call.stride == sizeof(UIVertex)) {
                const auto* first = static_cast<const UIVertex*>(call.userVertices);
                draw.vertices.assign(first, first + call.userVertexBytes / sizeof(UIVertex));
            }
            draws.push_back(std::move(draw));
        }
        D3D8NullBackend::draw(call);
    }
    std::vector<RecordedDraw> draws;
    bool recording = true;
};

class RecordingAdapter : public D3D8NullBackendFactory {
public:
    std::unique_ptr<D3D8Backend> createBackend() override { return std::make_unique<RecordingBackend>(); }
};

class UIDeviceTest : public EngineDeviceTest {
protected:
    void SetUp() override {
        d3d8SetBackendFactory(std::make_shared<RecordingAdapter>());
        m_textures = std::make_unique<TextureManager>();
        g_pTextureManager = m_textures.get();
        openDevice(2048);
    }
    // A device of that texture size limit (with a font cache of its own), inside a scene so that it
    // draws.
    void openDevice(DWORD maxTextureSize) {
        g_pFontCache = nullptr;
        m_fonts.reset();
        if (device) {
            device->EndScene();
        }
        createDevice(maxTextureSize);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        m_fonts = std::make_unique<CFontCache>(device);
        g_pFontCache = m_fonts.get();
    }
    void TearDown() override {
        g_pFontCache = nullptr;
        m_fonts.reset();
        g_pTextureManager = nullptr;
        // Tiles and images stay with the texture manager until it is deleted: before the device.
        m_textures.reset();
        if (device) {
            device->EndScene();
        }
        EngineDeviceTest::TearDown();
        d3d8SetBackendFactory(nullptr);
    }
    RecordingBackend& backend() { return static_cast<RecordingBackend&>(device->backend()); }
    std::vector<RecordedDraw>& draws() { return backend().draws; }
    TextureManager& textures() { return *m_textures; }

    std::unique_ptr<TextureManager> m_textures;
    std::unique_ptr<CFontCache> m_fonts;
    ManualClock m_clock{kTestClockStart};
};

// The device test with a UI manager on the device, published as g_pUI.
class UITest : public UIDeviceTest {
protected:
    void SetUp() override {
        UIDeviceTest::SetUp();
        ui = std::make_unique<CUI>(device, &textures());
        g_pUI = ui.get();
    }
    void TearDown() override {
        g_pUI = nullptr;
        ui.reset();
        UIDeviceTest::TearDown();
    }

    // Gives the window its depth and puts it under the parent, or among the UI manager's top-level
    // windows without one.
    template <typename Window> Window* place(Window* window, float depth, CinWnd* parent) {
        window->SetDepth(depth);
        if (parent) {
            parent->AddChild(window);
        } else {
            ui->AddWindow(window);
        }
        return window;
    }

    std::unique_ptr<CUI> ui;
};

// A screen module that notes every event it receives.
class RecordingModule : public CComputerModuleBase {
public:
    explicit RecordingModule(std::vector<std::string>* log = nullptr, const char* name = "module")
        : m_log(log), m_name(name) {}
    ~RecordingModule() override { note("deleted"); }
    void OnPress(CinWnd* widget) override { note("press", widget); }
    void OnClick(CinWnd* widget) override { note("click", widget); }
    void Show(bool show) override { note(show ? "show" : "hide"); }
    bool OnValueChanged(CinWnd* widget) override {
        note("value", widget);
        return valueAnswer;
    }
    void Update() override { note("update"); }
    void SetTooltip(const char* text, CinWnd* window) override {
        note((std::string("tooltip ") + text).c_str(), window);
    }
    void setRoot(CinWnd* root) { m_pRootWnd = root; }

    std::vector<std::string> own;
    bool valueAnswer = false;

private:
    void note(const char* event, CinWnd* widget = nullptr) {
        std::string line = m_name + " " + event;
        if (widget) {
            line += std::string(" ") + widget->GetName();
        }
        own.push_back(line);
        if (m_log) {
            m_log->push_back(line);
        }
    }
    std::vector<std::string>* m_log;
    std::string m_name;
};

// An uncompressed TGA of the given depth (16, 24 or 32 bits) whose pixel at (x, y from the top) has
// the colour of `colorAt` (0xRRGGBB); rows are stored bottom row first.
inline std::vector<uint8_t> makePatternTga(int width, int height, int bits,
                                           const std::function<uint32_t(int, int)>& colorAt) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = static_cast<uint8_t>(bits);
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = colorAt(x, row);
            if (bits == 16) {
                out.push_back(static_cast<uint8_t>(rgb));
                out.push_back(static_cast<uint8_t>(rgb >> 8));
                continue;
            }
            out.push_back(static_cast<uint8_t>(rgb));       // blue
            out.push_back(static_cast<uint8_t>(rgb >> 8));  // green
            out.push_back(static_cast<uint8_t>(rgb >> 16)); // red
            if (bits == 32) {
                out.push_back(0xFF);
            }
        }
    }
    return out;
}
