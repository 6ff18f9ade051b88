#include "app/Main.h"

#include <charconv>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/Game.h"
#include "app/Screenshot.h"
#include "data/GameTexts.h"
#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "platform/Keys.h"
#include "platform/Text.h"
#include "widgets/Layout.h"
#include "widgets/Look.h"

#ifdef GAME_TEST_HOOKS
#include <csignal>
#endif

namespace {
constexpr int SurfaceWidth = 641;
constexpr int SurfaceHeight = 481;
constexpr TColor OverlayRed = RGB(255, 0, 0);
#ifdef GAME_TEST_HOOKS
// Test builds: Ctrl+F11 makes the next tick end by a fatal signal, to test crash recordings.
bool CrashNextTick = false;
#endif

// An error abandons the rest of its tick or key event; the user is told, the loop goes on.
template <typename F> std::exception_ptr Guarded(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        ReportError(e);
        return std::current_exception();
    }
    return nullptr;
}
} // namespace

TF::TF(int scale)
    : TDXForm("Game", 640, 488, RGB(0, 0, 0), scale), DxDraw(this, SurfaceWidth, SurfaceHeight) {
    DxDraw.Initialize();
    DXTimer.Interval = 10;
    DXTimer.ActiveOnly = true;
    DXTimer.Enabled = false;
    DXTimer.OnTimer = [this](int lagCount) {
        DXTimerTimer(lagCount);
        // The message loop must see the tick fail too: it shows a message that repeats every
        // tick only once, until a tick succeeds.
        if (FTickError) std::rethrow_exception(std::exchange(FTickError, nullptr));
    };
    FormCreate();
}

TF::~TF() {
    // Closed by the window itself: no banner, the game simply goes.
    delete Game;
    Game = nullptr;
}

void TF::FormCreate() {
    // The result does not matter: a face that is not there falls back to another.
    AddFontResource("data/Font.ttf");
    AddFontResource("data/PTSansNarrow-Bold.ttf");
}

void TF::FormShow() {
    if (FirstTick) DXTimer.Enabled = true;
}

void TF::DXTimerTimer(int lagCount) {
    (void)lagCount;
    FTickError = nullptr;
    if (Closed()) return;
    if (Tap && !Tap->TickStarting(*this)) return;
    if (FirstTick) {
        try {
            Game = new TGAME(this);
        } catch (const std::exception& e) {
            // Without its data the game cannot run: say why once and end.
            ReportError(e);
            ExitCode = 1;
            DXTimer.Enabled = false;
            Close();
            return;
        }
        FirstTick = false;
    }
    FTickError = Guarded([this] { FrameStep(); });
    // Heard where there is an audio device; silent, without an error, where there is none.
    // Headless the sounds still go through the mixer, into a device that plays nothing. Turned on
    // once the first picture is in the window, as the sound library is loaded then; nothing
    // sounds before the player's first input.
    if (std::exchange(FSoundPending, false)) DXSound.Initialize();
    if (Tap) Tap->TickEnded(*this);
}

void TF::FrameStep() {
#ifdef GAME_TEST_HOOKS
    if (CrashNextTick) std::raise(SIGSEGV);
#endif
    // A tick whose look is the last one's draws what the last one drew: the display takes the
    // last frame for it. Checking every frame, it is drawn all the same and must come out so.
    std::optional<TStillLook> look = Game->StillLook();
    if (look) look->FrameRate = DXTimer.FrameRate();
    const bool still = look && look == FLastLook;
    FLastLook = look;
    const bool repeatable = still && DxDraw.CanFlipRepeated();
    const bool repeat = repeatable && !DrawLists::CheckingEveryFrame();
    if (!repeat) Game->Draw();
    Game->Update();
    if (!Game) return;
    const uint32_t rate = DXTimer.FrameRate();
    if (rate != 0) Game->FrameTime = static_cast<uint16_t>(1000 / rate);
    if (repeat) {
        DxDraw.FlipRepeated();
        return;
    }
    DrawOverlays();
    DxDraw.ReleaseCanvas();
    DxDraw.Flip();
    if (repeatable && !DxDraw.FlippedAsLast()) DrawLists::NoteFrameDrawnWrong();
}

void TF::DrawOverlays() {
    TCanvas& canvas = DxDraw.Canvas;
    canvas.TransparentBackground = true;
    canvas.Font.Color = OverlayRed;
    canvas.Font.Name = TitleFace;
    canvas.Font.Size = 12;
    // A fixed style, so the overlays do not change look with the screen drawn before them.
    canvas.Font.Style = 0;
    const auto line = [this](TGameText label, long long figure) -> const std::string& {
        FOverlayLine.assign(GameText(label));
        char digits[24];
        char* const end = std::to_chars(digits, digits + sizeof digits, figure).ptr;
        FOverlayLine.append(digits, end);
        return FOverlayLine;
    };
    if (Game->Settings.ShowFrameRate)
        canvas.TextOut(FrameRateOverlayLine.Left, FrameRateOverlayLine.Top,
                       line(TGameText::FrameRateOverlay, DXTimer.FrameRate()));
    if (const std::optional<int> actors = Game->ActorCount())
        canvas.TextOut(ActorCountOverlayLine.Left, ActorCountOverlayLine.Top,
                       line(TGameText::ActorCountOverlay, *actors));
    canvas.Font.Size = 10;
    canvas.Font.Name = "Arial";
    canvas.TextOut(FullScreenHintLine.Left, FullScreenHintLine.Top,
                   GameText(TGameText::FullScreenHint));
}

void TF::FormKeyDown(uint16_t& key, TShiftState shift) {
    // The screenshot key reaches no screen: it takes the picture as it is and nothing else.
    if (key == VK_F12) {
        SaveScreenshot(DxDraw.Surface);
        return;
    }
    if (Tap && !Tap->PlayerKeyDown(*this, key, shift)) return;
    HandleKeyDown(key, shift);
}

void TF::HandleKeyDown(uint16_t key, TShiftState shift) {
#ifdef GAME_TEST_HOOKS
    if (key == VK_F11 && shift == ssCtrl) CrashNextTick = true;
#endif
    Guarded([&] {
        if (key == VK_ESCAPE) Quit();
        if ((shift & ssAlt) && key == VK_RETURN) ToggleFullScreen();
        if (Game) Game->KeyDown(key, shift);
    });
}

void TF::FormKeyPress(char key) {
    if (Tap && !Tap->PlayerKeyPress(key)) return;
    HandleKeyPress(key);
}

void TF::HandleKeyPress(char key) {
    Guarded([&] {
        if (Game) Game->KeyPress(key);
    });
}

void TF::FormFocusChanged(bool focused) {
    if (Tap) Tap->FocusChanged(focused);
}

void TF::Quit() {
    if (Game) {
        if (Tap) Tap->GameClosing(*this);
        // Shutdown frees the game even when its banner fails.
        Guarded([] { Game->Shutdown(); });
        Game = nullptr;
    }
    DXTimer.Enabled = false;
    Close();
}

void TF::ToggleFullScreen() {
    DxDraw.Finalize();
    if (DxDraw.Options & doFullScreen) {
        RestoreWindow();
        BorderStyle = TBorderStyle::bsSingle;
        DxDraw.Options &= ~doFullScreen;
    } else {
        StoreWindow();
        BorderStyle = TBorderStyle::bsNone;
        DxDraw.Options |= doFullScreen;
    }
    DxDraw.Initialize();
}
