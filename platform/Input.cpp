/*
 * Gathers keyboard, pads, joysticks and mouse into one set of direction and button states, rebuilt
 * at each Update. Events and test drivers write into shared file-level state between polls; Update
 * merges that state with what it reads from the open devices. In menus the sticks also move the
 * mouse pointer, and the A button acts as its left button. The device lists are rebuilt as a whole
 * by a rescan, which also hands SDL the stored mappings that the attached pads need. A virtual
 * controller can be attached to go through the same path as a real one.
 */
#include "platform/Input.h"

#include <SDL.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Keys.h"
#include "platform/Mouse.h"
#include "platform/PlatformState.h"
#include "platform/core/ByteStream.h"

namespace {

// Any one of the keys turns the state on; a 0 marks an unused place and is skipped.
struct TKeyAssignment {
    TDXInputState State;
    uint16_t Keys[3];
};

constexpr TKeyAssignment KeyAssignment[] = {
    {isUp, {'K', VK_UP, VK_NUMPAD8}},     {isDown, {'J', VK_DOWN, VK_NUMPAD2}},
    {isLeft, {'H', VK_LEFT, VK_NUMPAD4}}, {isRight, {'L', VK_RIGHT, VK_NUMPAD6}},
    {isButton1, {'Z', VK_SPACE, 0}},      {isButton2, {'X', VK_RETURN, 0}},
    {isButton9, {VK_F2, 0, 0}},
};

// Pad buttons in the order a DirectInput pad numbers them: A B X Y, shoulders, back, start,
// the stick buttons, then the guide button.
struct TPadButton {
    SDL_GameControllerButton Button;
    int Index;
};
constexpr TPadButton PadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, 0},
    {SDL_CONTROLLER_BUTTON_B, 1},
    {SDL_CONTROLLER_BUTTON_X, 2},
    {SDL_CONTROLLER_BUTTON_Y, 3},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
    {SDL_CONTROLLER_BUTTON_BACK, 6},
    {SDL_CONTROLLER_BUTTON_START, 7},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 8},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9},
    {SDL_CONTROLLER_BUTTON_GUIDE, 10},
};

// Measured on the scale of AxisToRange, where full deflection is 1000, so 5 percent of the way.
// Values must exceed it: a raw axis value of 1671 gives 50 and is ignored, 1672 gives 51 and
// counts.
constexpr int DeadZone = 50;
constexpr int FullDeflection = 1000;
constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
// A mapping file far beyond any real one is refused rather than read.
constexpr size_t MaxMappingBytes = 4u << 20;

std::bitset<256> HeldKeys;
// States held by SimulateControllerState. They are merged into every poll until switched off, and
// ReleaseAllInput leaves them alone. The 36 bits hold four directions and the 32 button indexes
// SetButton accepts.
std::bitset<36> SimulatedStates;
void (*MissionHook)(bool inMission) = nullptr;
std::vector<SDL_GameController*> Controllers;
std::vector<SDL_Joystick*> Joysticks;
// The A button by its events, so that a press and release between two polls still counts.
bool PadAHeld = false;
bool PadAPressedSincePoll = false;
// A handle of its own, apart from the one a rescan opens for the same device. SDL counts the
// opens, so CloseInputDevices does not end this one.
SDL_Joystick* VirtualController = nullptr;

// The settings folder's mappings by the pad they are for, handed to SDL only when such a pad is
// attached: SDL searches its whole list for every mapping it is given, so a large file given
// whole costs time that grows with the square of its length.
std::unordered_map<std::string, std::vector<std::string>> MappingsByPad;

// SDL's rule for a mapping file: a line counts only when its platform field names this system.
bool ForThisPlatform(std::string_view line) {
    constexpr std::string_view field = "platform:";
    const size_t at = line.find(field);
    if (at == std::string_view::npos) return false;
    const size_t start = at + field.size();
    const size_t comma = line.find(',', start);
    // The value must be closed by a comma: "platform:Linux," names Linux, while a line that ends
    // right after the name is passed over.
    if (comma == std::string_view::npos) return false;
    const std::string_view named = line.substr(start, comma - start);
    const std::string_view platform = SDL_GetPlatform();
    // The sizes are compared first because std::equal takes its length from the first range alone.
    // Letter case does not matter.
    return named.size() == platform.size() &&
           std::equal(named.begin(), named.end(), platform.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The file's mappings for the pad at this device index, in the file's order, once.
void AddMappingsForPad(int deviceIndex) {
    if (MappingsByPad.empty()) return;
    // 32 hexadecimal digits and the terminating zero.
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
    const auto found = MappingsByPad.find(ControllerMappingKey(guid));
    if (found == MappingsByPad.end()) return;
    for (const std::string& mapping : found->second)
        SDL_GameControllerAddMapping(mapping.c_str());
    // SDL has them now; dropping them keeps later rescans from adding the same mappings again.
    MappingsByPad.erase(found);
}

void SetButton(std::bitset<36>& states, int index) {
    if (index >= 0 && index < 32) states.set(isButton1 + index);
}

// Only ever turns states on, so several devices and the keyboard add up instead of overwriting one
// another.
void ReadController(SDL_GameController* pad, std::bitset<36>& states) {
    StickToStates(AxisToRange(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
                  AxisToRange(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)), states);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) states.set(isUp);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) states.set(isDown);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) states.set(isLeft);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) states.set(isRight);
    for (const TPadButton& b : PadButtons)
        if (SDL_GameControllerGetButton(pad, b.Button)) SetButton(states, b.Index);
    // Triggers past half way count as the next two buttons.
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384)
        SetButton(states, 11);
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384)
        SetButton(states, 12);
}

void ReadJoystick(SDL_Joystick* stick, std::bitset<36>& states) {
    if (SDL_JoystickNumAxes(stick) >= 2)
        StickToStates(AxisToRange(SDL_JoystickGetAxis(stick, 0)),
                      AxisToRange(SDL_JoystickGetAxis(stick, 1)), states);
    // A stick may report more buttons than there are states for; those past 32 are not read.
    const int buttons = std::min(SDL_JoystickNumButtons(stick), 32);
    for (int i = 0; i < buttons; ++i)
        if (SDL_JoystickGetButton(stick, i)) SetButton(states, i);
    if (SDL_JoystickNumHats(stick) > 0) {
        // A hat is a set of bits, so a diagonal turns on two directions.
        const Uint8 hat = SDL_JoystickGetHat(stick, 0);
        if (hat & SDL_HAT_UP) states.set(isUp);
        if (hat & SDL_HAT_DOWN) states.set(isDown);
        if (hat & SDL_HAT_LEFT) states.set(isLeft);
        if (hat & SDL_HAT_RIGHT) states.set(isRight);
    }
}

// The deflection the pointer follows, the strongest of any stick or D-pad, and whether any A
// button (a joystick's first button) is held.
void ReadPointerStick(int& x, int& y, bool& a) {
    // Keeps the value with the larger magnitude and its sign: a stick at 400 against a D-pad's
    // -1000 gives -1000. On a tie the earlier device wins.
    const auto take = [](int& to, int value) {
        if (std::abs(value) > std::abs(to)) to = value;
    };
    for (SDL_GameController* pad : Controllers) {
        take(x, AxisToRange(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)));
        take(y, AxisToRange(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)));
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT))
            take(x, -FullDeflection);
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
            take(x, FullDeflection);
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP))
            take(y, -FullDeflection);
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
            take(y, FullDeflection);
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A)) a = true;
    }
    for (SDL_Joystick* stick : Joysticks) {
        if (SDL_JoystickNumAxes(stick) >= 2) {
            take(x, AxisToRange(SDL_JoystickGetAxis(stick, 0)));
            take(y, AxisToRange(SDL_JoystickGetAxis(stick, 1)));
        }
        if (SDL_JoystickNumHats(stick) > 0) {
            const Uint8 hat = SDL_JoystickGetHat(stick, 0);
            if (hat & SDL_HAT_LEFT) take(x, -FullDeflection);
            if (hat & SDL_HAT_RIGHT) take(x, FullDeflection);
            if (hat & SDL_HAT_UP) take(y, -FullDeflection);
            if (hat & SDL_HAT_DOWN) take(y, FullDeflection);
        }
        if (SDL_JoystickNumButtons(stick) > 0 && SDL_JoystickGetButton(stick, 0)) a = true;
    }
}

} // namespace

// Reduces a pad's GUID to the form under which mappings are stored and looked up: lower case, with
// the checksum digits 4 to 7 and the version digits 24 to 27 set to zero. A GUID beginning
// "0300ABCD" thus gives a key beginning "03000000", so pads differing only in those fields share
// mappings. Anything but 32 hexadecimal digits gives an empty key.
std::string ControllerMappingKey(std::string_view guid) {
    constexpr size_t GuidLength = 32;
    constexpr size_t CrcAt = 4, VersionAt = 24, FieldLength = 4;
    if (guid.size() != GuidLength) return {};
    std::string key(guid);
    for (char& c : key) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    key.replace(CrcAt, FieldLength, FieldLength, '0');
    key.replace(VersionAt, FieldLength, FieldLength, '0');
    return key;
}

// Moves the pointer by speed times time times deflection and keeps in motion what must last
// between polls: how long the stick has been held and the part of a pixel not yet moved.
TPoint MovePointer(TPoint at, int x, int y, int elapsedMs, TPointerMotion& motion) {
    const auto live = [](int v) {
        return std::abs(v) > DeadZone ? std::clamp(v, -FullDeflection, FullDeflection) : 0;
    };
    x = live(x);
    y = live(y);
    if (x == 0 && y == 0) {
        // A centred stick forgets the hold time and the fraction, so the next push starts at the
        // slow speed.
        motion = {};
        return at;
    }
    if (elapsedMs <= 0) return at;
    // Stops one past the threshold: enough to stay in the fast range, while a long hold cannot
    // overflow the counter.
    motion.HeldMs = std::min(motion.HeldMs + elapsedMs, PointerFastAfterMs + 1);
    const double speed =
        PointerPixelsPerMs * (motion.HeldMs > PointerFastAfterMs ? PointerFastFactor : 1.0);
    const double dx = motion.RestX + speed * elapsedMs * x / FullDeflection;
    const double dy = motion.RestY + speed * elapsedMs * y / FullDeflection;
    // Whole pixels move now and the rest is carried over: 1.7 moves 1 and leaves 0.7, -1.7 moves
    // -1 and leaves -0.7. Without the carry, a slight deflection that yields less than a pixel per
    // poll would never move the pointer.
    const double stepX = std::trunc(dx);
    const double stepY = std::trunc(dy);
    motion.RestX = dx - stepX;
    motion.RestY = dy - stepY;
    return TPoint{std::clamp(at.X + static_cast<int>(stepX), 0, ScreenWidth - 1),
                  std::clamp(at.Y + static_cast<int>(stepY), 0, ScreenHeight - 1)};
}

int AxisToRange(int16_t value) {
    // Scales SDL's axis range to -1000 to 1000 in whole numbers: 32767 gives 1000, 16384 gives 500
    // and -32768 gives -1000.
    return std::max(-1000, value * 1000 / 32767);
}

// SDL's vertical axis grows downwards, so a negative y means up. Within the dead zone nothing is
// set, and states already on are kept.
void StickToStates(int x, int y, std::bitset<36>& states) {
    if (x < -DeadZone) states.set(isLeft);
    if (x > DeadZone) states.set(isRight);
    if (y < -DeadZone) states.set(isUp);
    if (y > DeadZone) states.set(isDown);
}

// The order matters: the devices are read first, then the stick moves the pointer, then mouse
// motion and buttons are added, and last the tap sees the finished result and may replace it.
void TDXInput::Update() {
    States.reset();
    for (const TKeyAssignment& a : KeyAssignment)
        for (uint16_t key : a.Keys)
            if (key != 0 && IsKeyHeld(key)) States.set(a.State);
    States |= SimulatedStates;
    for (SDL_GameController* pad : Controllers)
        ReadController(pad, States);
    for (SDL_Joystick* stick : Joysticks)
        ReadJoystick(stick, States);

    bool padLeft = false;
    if (MenuPointer) {
        int x = 0, y = 0;
        ReadPointerStick(x, y, padLeft);
        // Three sources for the A button: its level now, its level by events, and a press since
        // the last poll that may already be over.
        padLeft = padLeft || PadAHeld || PadAPressedSincePoll;
        PlatformState::SetMousePosition(MovePointer(GetCursorPos(), x, y, FrameTime, FPointer));
    } else {
        // Outside menus the motion is cleared, so the pointer does not resume there with an old
        // hold time or fraction.
        FPointer = {};
    }
    if (MissionHook) MissionHook(!MenuPointer);
    // Cleared in either mode; otherwise a press made outside a menu would click once a menu opens.
    PadAPressedSincePoll = false;

    const TPoint mouse = GetCursorPos();
    // The first poll has no earlier position to compare with and only records one. After that,
    // going from x 100 to 103 turns on isRight for this poll.
    if (FHaveLastMouse) {
        if (mouse.X < FLastMouse.X) States.set(isLeft);
        if (mouse.X > FLastMouse.X) States.set(isRight);
        if (mouse.Y < FLastMouse.Y) States.set(isUp);
        if (mouse.Y > FLastMouse.Y) States.set(isDown);
    }
    FLastMouse = mouse;
    FHaveLastMouse = true;
    PollMouseButtons(padLeft);
    for (int button = 0; button < 3; ++button)
        if (PlatformState::MouseButton(button)) SetButton(States, button);
    // The tap works on a copy. Its states are taken over as they stand, and the mouse is simulated
    // only when the tap changed the pointer or left button. The states are not worked out again
    // from a changed pointer.
    if (PollTap) {
        const TInputPoll read{States, GetCursorPos(), IsLeftButtonDown()};
        TInputPoll poll = read;
        PollTap->Polled(poll);
        States = poll.States;
        if (poll.Pointer != read.Pointer || poll.LeftButton != read.LeftButton)
            SimulateMouse(poll.Pointer, poll.LeftButton);
    }
}

void SetKeyHeld(uint16_t virtualKey, bool held) {
    // Codes of 256 and above are ignored here and read as not held, since a bitset throws on a
    // position out of range.
    if (virtualKey < HeldKeys.size()) HeldKeys.set(virtualKey, held);
}

bool IsKeyHeld(uint16_t virtualKey) {
    return virtualKey < HeldKeys.size() && HeldKeys.test(virtualKey);
}

void SimulateControllerState(TDXInputState state, bool held) {
    if (state < SimulatedStates.size()) SimulatedStates.set(state, held);
}

void SetMissionHook(void (*hook)(bool inMission)) {
    MissionHook = hook;
}

// Clears only what is remembered from events and the mouse. The pads stay open, so a button still
// held down is read again by the next poll.
void PlatformState::ReleaseAllInput() {
    HeldKeys.reset();
    ReleaseMouseButtons();
    PadAHeld = PadAPressedSincePoll = false;
}

void PlatformState::CloseInputDevices() {
    for (SDL_GameController* pad : Controllers)
        SDL_GameControllerClose(pad);
    for (SDL_Joystick* stick : Joysticks)
        SDL_JoystickClose(stick);
    // Update walks these lists, so they must not keep closed handles.
    Controllers.clear();
    Joysticks.clear();
}

bool PlatformState::InputDevicesOpen() {
    return !Controllers.empty() || !Joysticks.empty() || VirtualController;
}

// Rebuilds both lists from nothing, since SDL's device indexes can shift when something is
// attached or removed. A device goes into one list only, as otherwise its input would be read
// twice.
void PlatformState::RescanInputDevices() {
    CloseInputDevices();
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        // Must come before the next question: SDL calls a device a game controller only if it has
        // a mapping for it.
        AddMappingsForPad(i);
        if (SDL_IsGameController(i)) {
            if (SDL_GameController* pad = SDL_GameControllerOpen(i)) Controllers.push_back(pad);
        } else if (SDL_Joystick* stick = SDL_JoystickOpen(i)) {
            Joysticks.push_back(stick);
        }
    }
}

void PlatformState::SetPadA(bool down) {
    PadAHeld = down;
    // A release does not clear the press; Update does, once it has counted it.
    if (down) PadAPressedSincePoll = true;
}

// Only stores the mappings; they reach SDL at the next RescanInputDevices. A missing file is
// passed over in silence, an unreadable or oversized one is reported. True means the file was
// read, even if no line was kept.
bool AddControllerMappings(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    const TFileRead read = ReadRegularFile(fileName, MaxMappingBytes, bytes);
    if (read == TFileRead::Missing) return false;
    if (read != TFileRead::Ok) {
        std::fprintf(stderr,
                     "Controller mappings in %s not read: not a readable file of at most 4 MB\n",
                     fileName.c_str());
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (size_t start = 0; start < text.size();) {
        // The last line may lack a line break; its end is then the end of the text, and the next
        // start lies past it and ends the loop.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!ForThisPlatform(line)) continue;
        // The first field of a mapping line is the GUID. Lines whose first field is no GUID give
        // an empty key and are dropped.
        const std::string key = ControllerMappingKey(line.substr(0, line.find(',')));
        if (!key.empty()) MappingsByPad[key].emplace_back(line);
    }
    return true;
}

bool AttachVirtualController() {
    if (VirtualController) return true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
    // Given SDL's own controller counts of axes and buttons, so its controller constants serve
    // directly as the raw indexes in the two setters below.
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return false;
    VirtualController = SDL_JoystickOpen(index);
    PlatformState::RescanInputDevices();
    return VirtualController != nullptr;
}

void DetachVirtualController() {
    if (!VirtualController) return;
    // Taken before the handle is closed, because detaching needs a device index and only the
    // instance id finds the right one among the attached devices.
    const SDL_JoystickID id = SDL_JoystickInstanceID(VirtualController);
    SDL_JoystickClose(VirtualController);
    VirtualController = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    // Drops the handle that the last rescan opened for the detached device.
    PlatformState::RescanInputDevices();
}

void SetVirtualControllerStick(int16_t x, int16_t y) {
    if (!VirtualController) return;
    SDL_JoystickSetVirtualAxis(VirtualController, SDL_CONTROLLER_AXIS_LEFTX, x);
    SDL_JoystickSetVirtualAxis(VirtualController, SDL_CONTROLLER_AXIS_LEFTY, y);
    // SDL passes on a virtual device's new values at an update; without this one, a poll could
    // still read the old stick position.
    SDL_JoystickUpdate();
}

void SetVirtualControllerA(bool down) {
    if (!VirtualController) return;
    SDL_JoystickSetVirtualButton(VirtualController, SDL_CONTROLLER_BUTTON_A, down ? 1 : 0);
    SDL_JoystickUpdate();
}
