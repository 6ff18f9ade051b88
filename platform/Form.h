// The main window: a fixed client area, its key events, store and restore around full screen.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Keys.h"
#include "platform/Types.h"

enum class TBorderStyle { bsSingle, bsNone };

// The window's size as a whole multiple of the picture, 1 to MaxDisplayScale, or
// DisplayScaleAuto: the largest whose window fits in the desktop's usable area.
inline constexpr int DisplayScaleAuto = 0;
inline constexpr int MaxDisplayScale = 6;

class TDXForm {
public:
    // Creates the window (hidden until Show) at the asked scale, or nothing when the
    // application is headless.
    TDXForm(const std::string& caption, int clientWidth, int clientHeight, TColor color,
            int scale = 1);
    virtual ~TDXForm();
    TDXForm(const TDXForm&) = delete;
    TDXForm& operator=(const TDXForm&) = delete;

    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormKeyDown(uint16_t& key, TShiftState shift) {
        (void)key;
        (void)shift;
    }
    // The character the keyboard typed, in cp1250.
    virtual void FormKeyPress(char key) { (void)key; }
    // The window gained or lost the keyboard focus.
    virtual void FormFocusChanged(bool focused) { (void)focused; }

    void Show();
    // The window's icon from a PNG file; without the file, or headless, nothing changes.
    void SetIcon(const std::string& pngFile);
    void Close() { FClosed = true; }
    bool Closed() const { return FClosed; }
    bool Focused() const;
    TBorderStyle BorderStyle = TBorderStyle::bsSingle;
    void StoreWindow();
    void RestoreWindow();
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }
    // The whole-number scale of the window: it is ClientWidth x ClientHeight times this.
    int Scale() const { return FScale; }
    // The platform's window, or nothing when headless.
    void* Handle() const { return FWindow; }

private:
    friend class TDXDraw;
    // Border, client size and, after RestoreWindow, the stored position, once out of full screen.
    void ApplyPlacement();

    void* FWindow = nullptr; // SDL_Window, kept opaque so no header needs SDL
    int FClientWidth;
    int FClientHeight;
    int FScale = 1;
    bool FClosed = false;
    int FStoredX = 0, FStoredY = 0;
    bool FRestorePending = false;
};
