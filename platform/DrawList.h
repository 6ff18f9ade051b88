// The drawing of one frame on the back surface kept as a list of operations, so that a frame
// that draws what the last one drew costs no drawing at all.
//
// Once the surface is known to be what its last list draws over it (that frame left it as it
// was), a frame that repeats the list in order would leave it unchanged again: its operations
// are held back instead of drawn. The first operation that differs, and anything that reads
// the surface or writes it other than through an operation, draws the held ones first, so
// everything after them draws as usual and every pixel stays what drawing each frame gives.
// Pictures and bitmaps that held operations use tell the lists before they change or go.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Types.h"

class TSurface;
class TSourceTag;

namespace DrawLists {
// How many lists hold operations back now: only then must a changing source tell them.
inline std::atomic<int> Holding{0};
void SourceChanging(const TSourceTag* tag);
} // namespace DrawLists

// Names one state of a picture's pixels, and tells the lists that hold operations before the
// pixels change or go. A copy is another picture with another name.
class TSourceTag {
public:
    TSourceTag();
    TSourceTag(const TSourceTag&);
    TSourceTag& operator=(const TSourceTag&);
    ~TSourceTag() { Notify(); }
    uint64_t Id() const { return FId; }
    // Before the pixels change.
    void Notify() const {
        if (DrawLists::Holding.load(std::memory_order_relaxed) != 0)
            DrawLists::SourceChanging(this);
    }
    // Before the pixels change, with a new name for the new state.
    void Renew();

private:
    uint64_t FId;
};

enum class TDrawKind : uint8_t {
    Picture,
    StretchPicture,
    StretchWholePicture,
    RotatedPicture,
    Bitmap,
    Fill,
    FillRect,
    FillAdd,
    Text,
    Polygon,
};

// One drawing call and everything its pixels depend on. Source is the object it draws from
// (a TPictureItem or TDIB), for drawing it later in the same frame; equality leaves it out,
// since Tag and its state name the pixels.
struct TDrawOp {
    TDrawOp() = default;
    // The first values in order, the rest 0.
    TDrawOp(TDrawKind kind, std::initializer_list<int32_t> values);
    TDrawKind Kind{};
    const void* Source = nullptr;
    const TSourceTag* Tag = nullptr;
    uint64_t SourceId = 0;
    uint64_t SourceVersion = 0;
    std::array<int32_t, 10> Values{};
    std::array<double, 2> Centre{};
    std::string Text;
    std::string FontName;
    std::vector<TPoint> Points;
    bool operator==(const TDrawOp& other) const;
};

class TDrawList {
public:
    explicit TDrawList(TSurface& surface);
    ~TDrawList();
    TDrawList(const TDrawList&) = delete;
    TDrawList& operator=(const TDrawList&) = delete;

    // An operation on the surface: true when it is held back (the caller draws nothing), else
    // the caller draws it now and calls EndOperation.
    bool Add(TDrawOp&& op);
    void EndOperation() { FBusy = false; }
    // Inside an operation: nested calls are part of it.
    bool Busy() const { return FBusy; }

    // The surface is about to be written other than through an operation.
    void Written();
    // The surface is about to be read.
    void Reading() {
        if (FHolding && FMatched > 0) DrawHeld();
    }
    // A source is about to change or go.
    void SourceChanging(const TSourceTag* tag);

    // Ends the frame: true when it repeated the last frame's list while the surface was known
    // to be what that list draws, so the surface is unchanged and nothing was drawn.
    bool EndFrame();
    // Starts the next frame; settled: the frame just ended left the surface as the one before.
    void StartFrame(bool settled);
    // Frames that drew nothing, for tests and the benchmarks.
    uint64_t RepeatedFrames() const { return FRepeated; }

private:
    void DrawHeld();
    void Draw(const TDrawOp& op);
    void SetHolding(bool holding);

    TSurface& FSurface;
    // The last frame's list; while holding, its first FMatched operations are this frame's too,
    // pointing at this frame's sources.
    std::vector<TDrawOp> FLast;
    size_t FMatched = 0;
    // This frame's list once it differs from the last one.
    std::vector<TDrawOp> FCurrent;
    bool FHolding = false;
    bool FBusy = false;
    // Written other than through an operation: the list does not say what the frame drew.
    bool FIncomplete = false;
    bool FEndedIncomplete = true;
    uint64_t FRepeated = 0;
};

// Around each drawing call on a surface: records it in the surface's list, if it has one, and
// says whether it is held back.
class TDrawScope {
public:
    template <typename MakeOp> TDrawScope(const TSurface& dest, MakeOp makeOp);
    ~TDrawScope() {
        if (FList) FList->EndOperation();
    }
    TDrawScope(const TDrawScope&) = delete;
    TDrawScope& operator=(const TDrawScope&) = delete;
    bool Held() const { return FHeld; }

private:
    TDrawList* FList = nullptr;
    bool FHeld = false;
};
