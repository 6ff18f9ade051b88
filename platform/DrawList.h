// The drawing of one frame on the back surface kept as a list of operations, so that a frame
// draws only where it differs from the last one.
//
// While the surface holds what the last frame's list drew over it, a frame's operations are
// held instead of drawn. When the frame ends, the two lists are matched in order; the frame's
// changes are the pixels an unmatched operation of either list covers, and the pixels that
// changed in the last frame under an operation that blends with what is below it (drawing it
// twice gives another picture than once). There alone are the frame's operations drawn, in
// order, clipped. Every other pixel is covered by the same operations in the same order as in
// the last frame, over the pixel the last frame left, so drawing would leave it as it is.
// Anything that reads the surface or writes it other than through an operation, and a change
// to a picture or bitmap a held operation uses, draws the held operations first, whole and in
// order; the rest of that frame draws as it comes, and what it changed is found by comparing.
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
// For tests: every frame drawn only where it changed is also drawn whole, and counted when the
// two pictures differ or it changed a pixel outside the rectangles it names.
void CheckEveryFrame(bool check);
uint64_t FramesDrawnWrong();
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
// since Tag and its state name the pixels. Box holds every pixel the call may change (when
// BoxKnown; else the list asks for it when it needs it), and Blends says that the call's result
// depends on the pixel below in a way that drawing it again changes.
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
    TRect Box{};
    bool BoxKnown = true;
    bool Blends = false;
    // Of everything equality compares, so that most unequal operations differ here.
    uint64_t Hash = 0;
    uint64_t ComputeHash() const;
    bool operator==(const TDrawOp& other) const;
};

// What a frame changed on the surface, as its list knows it.
struct TFrameChanges {
    // Else the frame drew as it came: compare its pixels to find what changed.
    bool Known = false;
    // When known: every pixel that may differ from the last frame; none when the frame repeated
    // the last one.
    std::vector<TRect> Rects;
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
    void Written() {
        if (!FBusy) WrittenOutside();
    }
    // The surface is about to be read.
    void Reading() {
        if (FHolding && !FCurrent.empty()) DrawHeld();
    }
    // A source is about to change or go.
    void SourceChanging(const TSourceTag* tag);

    // Ends the frame: draws the held operations where the frame changed the picture.
    const TFrameChanges& EndFrame();
    // Starts the next frame. compared: what the frame just ended changed, found by comparing
    // pixels, for a frame whose changes the list did not know; null when nothing was compared.
    void StartFrame(const std::vector<TRect>* compared);
    // Frames that repeated the last one, so that nothing was drawn, for tests and benchmarks.
    uint64_t RepeatedFrames() const { return FRepeated; }

private:
    void WrittenOutside();
    // The surface equals the whole list drawn over before, and differs from before only inside
    // the frame's changes.
    bool SameAsWholeDrawing(const TSurface& before, const TSurface& whole) const;
    void DrawHeld();
    void DrawChanges();
    void FindChanges();
    void Draw(const TDrawOp& op, TSurface& target);
    const TRect& BoxOf(TDrawOp& op);
    void SetHolding(bool holding);

    TSurface& FSurface;
    // The last frame's list, and this frame's.
    std::vector<TDrawOp> FLast;
    std::vector<TDrawOp> FCurrent;
    // Which operations of each list have a partner in the other.
    std::vector<uint8_t> FLastMatched, FCurrentMatched;
    // What each unmatched operation covers, while the changes are found; what each of this
    // frame's covers, while they are drawn.
    std::vector<TRect> FBoxes, FOpBoxes;
    // The pixels of this frame's changes that unmatched operations cover.
    int64_t FUnmatchedArea = 0;
    // The pixels of a changed rectangle before it is drawn again, for finding what changed.
    std::vector<uint16_t> FBefore;
    bool FHolding = false;
    bool FBusy = false;
    // Written other than through an operation: the list does not say what the frame drew.
    bool FIncomplete = false;
    bool FEndedIncomplete = true;
    TFrameChanges FChanges;
    // What may have changed in the last frame.
    std::vector<TRect> FLastChanged;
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
