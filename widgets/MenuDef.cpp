/*
 * Converts between the fixed-size menu record and TMenuDef, and tests a decoded definition against
 * the font and position bounds. Decoding and encoding use the same offsets, so a change to one
 * must be made in the other. Bytes that no field covers are skipped on reading and written as 0,
 * so a record decoded and encoded again need not match byte for byte. Decoding itself rejects
 * nothing; the bounds test is a separate call.
 */
#include "widgets/MenuDef.h"

#include <algorithm>
#include <cstring>

#include "platform/core/ByteStream.h"

namespace {

int32_t ReadInt(const TMenuRecordBytes& b, size_t at) {
    return static_cast<int32_t>(LittleEndian32(b.data() + at));
}

// The bytes before the first 0, or the whole field when it holds none.
std::string ReadText(const TMenuRecordBytes& b, size_t at, size_t size) {
    const auto* start = reinterpret_cast<const char*>(b.data() + at);
    // The search stops at the field's end, so a full field without a 0 cannot run on into the next
    // one.
    const void* zero = std::memchr(start, 0, size);
    size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : size;
    return std::string(start, length);
}

void WriteInt(TMenuRecordBytes& b, size_t at, int32_t value) {
    StoreLittleEndian32(b.data() + at, static_cast<uint32_t>(value));
}

// Writes no closing 0: a shorter text ends at the zeros EncodeMenuRecord starts from, and one that
// fills its field has none.
void WriteText(TMenuRecordBytes& b, size_t at, size_t size, const std::string& text) {
    std::memcpy(b.data() + at, text.data(), std::min(size, text.size()));
}

// Offsets inside one button record, whose first 4 bytes are not read. Each field starts where the
// one before it ends: Caption 125 + 41 gives Name 166, and FntColor 232 + 4 gives the record size
// 236.
struct TButtonLayout {
    size_t Left = 4, Top = 8, Width = 12, Height = 16, DefIm = 20, MouseIm = 41, ClckIm = 62,
           MouseSn = 83, ClcSn = 104, Caption = 125, Name = 166, FntName = 187, FntSize = 228,
           FntColor = 232;
};
constexpr TButtonLayout B{};
constexpr size_t NameField = 21;
constexpr size_t TextField = 41;

// index is 0-based: button 1 starts at 368, button 2 at 604, and button 30 ends at 368 + 30 * 236
// = 7448, the record's end.
size_t ButtonStart(int index) {
    return MenuButtonsOffset + MenuButtonRecordSize * index;
}

bool FontInBounds(int32_t points) {
    return points >= -MaxMenuFontPoints && points <= MaxMenuFontPoints;
}

// Every edge within the reach, and no negative size.
bool BoxInBounds(int64_t left, int64_t top, int64_t width, int64_t height) {
    // The 64-bit parameters keep left + width from overflowing for stored 32-bit values. Left 4000
    // with width 200 fails, because the right edge 4200 is past 4096.
    const auto within = [](int64_t v) { return v >= -MenuReach && v <= MenuReach; };
    return width >= 0 && height >= 0 && within(left) && within(top) && within(left + width) &&
           within(top + height);
}

} // namespace

std::string MenuDefinitionExcess(const TMenuDef& d) {
    if (!FontInBounds(d.FntSize))
        return "a caption font of " + std::to_string(d.FntSize) + " points";
    if (!BoxInBounds(d.Left, d.Top, d.Width, d.Height)) return "a menu box beyond the screen";
    for (int i = 0; i < ButtonsInUse(d); ++i) {
        const TButtonDef& k = d.Buttons[i];
        const std::string button = " on button " + std::to_string(i + 1);
        if (!FontInBounds(k.FntSize))
            return "a font of " + std::to_string(k.FntSize) + " points" + button;
        // The button's offset is added to the menu's before the test: a menu at 3000 with a button
        // at 1200 fails, though each number alone is within reach.
        if (!BoxInBounds(int64_t{d.Left} + k.Left, int64_t{d.Top} + k.Top, k.Width, k.Height))
            return "a box beyond the screen" + button;
    }
    return {};
}

TMenuDef DecodeMenuRecord(const TMenuRecordBytes& b) {
    TMenuDef d;
    d.Left = ReadInt(b, 0);
    d.Top = ReadInt(b, 4);
    d.Width = ReadInt(b, 8);
    d.Height = ReadInt(b, 12);
    d.MenuBackName = ReadText(b, 16, NameField);
    d.MenuCap = ReadText(b, 37, TextField);
    d.FntName = ReadText(b, 78, TextField);
    // The font name's field covers bytes 78 to 118; byte 119 is skipped, and the size starts on a
    // multiple of 4.
    d.FntSize = ReadInt(b, 120);
    d.FntColor = ReadInt(b, 124);
    d.ButtonCount = ReadInt(b, 128);
    // All 30 slots are decoded whatever ButtonCount says; ButtonsInUse limits them later.
    for (int i = 0; i < MaxMenuButtons; ++i) {
        size_t s = ButtonStart(i);
        TButtonDef& k = d.Buttons[i];
        k.Left = ReadInt(b, s + B.Left);
        k.Top = ReadInt(b, s + B.Top);
        k.Width = ReadInt(b, s + B.Width);
        k.Height = ReadInt(b, s + B.Height);
        k.DefIm = ReadText(b, s + B.DefIm, NameField);
        k.MouseIm = ReadText(b, s + B.MouseIm, NameField);
        k.ClckIm = ReadText(b, s + B.ClckIm, NameField);
        k.MouseSn = ReadText(b, s + B.MouseSn, NameField);
        k.ClcSn = ReadText(b, s + B.ClcSn, NameField);
        k.Caption = ReadText(b, s + B.Caption, TextField);
        k.Name = ReadText(b, s + B.Name, NameField);
        k.FntName = ReadText(b, s + B.FntName, TextField);
        k.FntSize = ReadInt(b, s + B.FntSize);
        k.FntColor = ReadInt(b, s + B.FntColor);
    }
    return d;
}

TMenuRecordBytes EncodeMenuRecord(const TMenuDef& d) {
    TMenuRecordBytes b{};
    WriteInt(b, 0, d.Left);
    WriteInt(b, 4, d.Top);
    WriteInt(b, 8, d.Width);
    WriteInt(b, 12, d.Height);
    WriteText(b, 16, NameField, d.MenuBackName);
    WriteText(b, 37, TextField, d.MenuCap);
    WriteText(b, 78, TextField, d.FntName);
    WriteInt(b, 120, d.FntSize);
    WriteInt(b, 124, d.FntColor);
    WriteInt(b, 128, d.ButtonCount);
    for (int i = 0; i < MaxMenuButtons; ++i) {
        size_t s = ButtonStart(i);
        const TButtonDef& k = d.Buttons[i];
        WriteInt(b, s + B.Left, k.Left);
        WriteInt(b, s + B.Top, k.Top);
        WriteInt(b, s + B.Width, k.Width);
        WriteInt(b, s + B.Height, k.Height);
        WriteText(b, s + B.DefIm, NameField, k.DefIm);
        WriteText(b, s + B.MouseIm, NameField, k.MouseIm);
        WriteText(b, s + B.ClckIm, NameField, k.ClckIm);
        WriteText(b, s + B.MouseSn, NameField, k.MouseSn);
        WriteText(b, s + B.ClcSn, NameField, k.ClcSn);
        WriteText(b, s + B.Caption, TextField, k.Caption);
        WriteText(b, s + B.Name, NameField, k.Name);
        WriteText(b, s + B.FntName, TextField, k.FntName);
        WriteInt(b, s + B.FntSize, k.FntSize);
        WriteInt(b, s + B.FntColor, k.FntColor);
    }
    return b;
}
