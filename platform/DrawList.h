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
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/Types.h"

class TDIB;
class TPictureItem;
class TSourceTag;
class TSurface;

namespace DrawLists {
// How many lists hold operations back now: only then must a changing source tell them.
inline std::atomic<int> Holding{0};
// Bumped whenever any source is about to change or go, so that a list can tell that what its
// last frame drew is still what its operations would draw.
inline std::atomic<uint64_t> SourceChanges{0};
void SourceChanging(const TSourceTag* tag);
// For tests: every frame drawn only where it changed is also drawn whole, and counted when the
// two pictures differ or it changed a pixel outside the rectangles it names.
void CheckEveryFrame(bool check);
bool CheckingEveryFrame();
uint64_t FramesDrawnWrong();
// A frame that its caller expected to repeat the last one and did not, when checking.
void NoteFrameDrawnWrong();
} // namespace DrawLists

// Names one state of a picture's pixels, and tells the lists that hold operations before the
// pixels change or go. A copy is another picture with another name.
class TSourceTag {
public:
    TSourceTag();
    TSourceTag(const TSourceTag&);
    TSourceTag& operator=(const TSourceTag&);
    // Only memory running out can throw in here, and that ends the game anyway.
    ~TSourceTag() { Notify(); } // NOLINT(bugprone-exception-escape)
    uint64_t Id() const { return FId; }
    // Before the pixels change.
    void Notify() const {
        DrawLists::SourceChanges.fetch_add(1, std::memory_order_relaxed);
        if (DrawLists::Holding.load(std::memory_order_relaxed) != 0)
            DrawLists::SourceChanging(this);
    }
    // Before the pixels change, with a new name for the new state.
    void Renew();

private:
    uint64_t FId;
};

// The drawing calls a list holds, one record for each kind with every input of the call: two
// calls match exactly when their records are equal, so an input left out of a record's equality
// would let a changed call pass for the last frame's and leave its old pixels.
namespace DrawOps {

// What a picture's pixels are drawn from: the item, the state of its pixels by name, and its
// settings that shape what is drawn.
struct TPictureSource {
    const TPictureItem* Item = nullptr;
    uint64_t PictureId = 0;
    uint64_t PictureVersion = 0;
    int PatternWidth = 0;
    int PatternHeight = 0;
    bool Transparent = false;
    TColor TransparentColor = 0;
    friend bool operator==(const TPictureSource&, const TPictureSource&) = default;
};

struct TPicture {
    TPictureSource Source;
    int X = 0, Y = 0, Pattern = 0;
    friend bool operator==(const TPicture&, const TPicture&) = default;
};
struct TStretchPicture {
    TPictureSource Source;
    TRect Rect;
    int Pattern = 0;
    friend bool operator==(const TStretchPicture&, const TStretchPicture&) = default;
};
struct TStretchWholePicture {
    TPictureSource Source;
    TRect Rect;
    friend bool operator==(const TStretchWholePicture&, const TStretchWholePicture&) = default;
};
struct TRotatedPicture {
    TPictureSource Source;
    int X = 0, Y = 0, Width = 0, Height = 0, Pattern = 0;
    double CentreX = 0, CentreY = 0;
    int Angle = 0;
    friend bool operator==(const TRotatedPicture&, const TRotatedPicture&) = default;
};
// A bitmap's tag is renewed whenever its pixels change.
struct TBitmap {
    const TDIB* Bitmap = nullptr;
    uint64_t BitmapId = 0;
    bool Transparent = false;
    TColor TransparentColor = 0;
    int X = 0, Y = 0;
    friend bool operator==(const TBitmap&, const TBitmap&) = default;
};
struct TFill {
    TColor Color = 0;
    friend bool operator==(const TFill&, const TFill&) = default;
};
struct TFillRect {
    TRect Rect;
    TColor Color = 0;
    friend bool operator==(const TFillRect&, const TFillRect&) = default;
};
struct TFillAdd {
    TRect Rect;
    TColor Color = 0;
    friend bool operator==(const TFillAdd&, const TFillAdd&) = default;
};
struct TText {
    int X = 0, Y = 0;
    std::string Text;
    TFont Font;
    TBrush Brush;
    bool TransparentBackground = false;
    friend bool operator==(const TText&, const TText&) = default;
};
struct TPolygon {
    std::vector<TPoint> Points;
    TPen Pen;
    TBrush Brush;
    friend bool operator==(const TPolygon&, const TPolygon&) = default;
};

using TCall = std::variant<TPicture, TStretchPicture, TStretchWholePicture, TRotatedPicture,
                           TBitmap, TFill, TFillRect, TFillAdd, TText, TPolygon>;

} // namespace DrawOps

// One drawing call and what the list keeps about it. Tag names the source the call draws from,
// for drawing the held calls before it changes. Box holds every pixel the call may change (when
// BoxKnown; else the list asks for it when it needs it), and Blends says that the call's result
// depends on the pixel below in a way that drawing it again changes.
struct TDrawOp {
    DrawOps::TCall Call;
    const TSourceTag* Tag = nullptr;
    TRect Box{};
    bool BoxKnown = true;
    bool Blends = false;
    // Of the call's main inputs, so that most unequal operations differ here; equality decides.
    uint64_t Hash = 0;
    uint64_t ComputeHash() const;
    bool operator==(const TDrawOp& other) const { return Hash == other.Hash && Call == other.Call; }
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
    // Whether the frame so far can end as the last one again, without its operations: the list
    // holds, no source changed since the last frame, and what the frame holds (the edges cleaned
    // after the last frame) begins the last frame's list as well.
    bool CanRepeat() const;
    // Ends a frame that draws exactly what the last one drew, after CanRepeat said so in it:
    // the last frame's list stands for it. A write outside the calls since makes it a frame
    // whose changes are found by comparing, as any such frame.
    const TFrameChanges& EndRepeatedFrame();
    // When checking every frame: whether the frame just ended held the last frame's operations.
    bool EndedAsLast() const { return FEndedAsLast; }
    // Starts the next frame. compared: what the frame just ended changed, found by comparing
    // pixels, for a frame whose changes the list did not know; null when nothing was compared.
    void StartFrame(const std::vector<TRect>* compared);
    // Frames that repeated the last one, so that nothing was drawn, for tests and benchmarks.
    uint64_t RepeatedFrames() const { return FRepeated; }

private:
    void WrittenOutside();
    // When checking: the frame's changes drawn, and whether the surface equals the whole list
    // drawn over what it held before and differs from that only inside the frame's changes.
    bool ChangesDrawnAsWhole();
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
    // When checking every frame: the surface before the frame was drawn, and the whole list
    // drawn over it, kept so that their room is reused.
    std::unique_ptr<TSurface> FCheckBefore, FCheckWhole;
    bool FHolding = false;
    bool FBusy = false;
    // Written other than through an operation: the list does not say what the frame drew.
    bool FIncomplete = false;
    bool FEndedIncomplete = true;
    TFrameChanges FChanges;
    // What may have changed in the last frame.
    std::vector<TRect> FLastChanged;
    uint64_t FRepeated = 0;
    // DrawLists::SourceChanges when the last frame ended.
    uint64_t FSourceChangesAtEnd = 0;
    bool FEndedAsLast = false;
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
