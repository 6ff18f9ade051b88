#include "platform/DrawList.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Canvas.h"
#include "platform/DIB.h"
#include "platform/Picture.h"
#include "platform/Surface.h"

namespace {

std::atomic<uint64_t> NextSourceId{1};

uint64_t NewSourceId() {
    return NextSourceId.fetch_add(1, std::memory_order_relaxed);
}

// Drawing is single-threaded; only the count is read elsewhere.
std::vector<TDrawList*>& HoldingLists() {
    static std::vector<TDrawList*> lists;
    return lists;
}

} // namespace

namespace {
bool Checking = false;
uint64_t WrongFrames = 0;
} // namespace

void DrawLists::CheckEveryFrame(bool check) {
    Checking = check;
}

bool DrawLists::CheckingEveryFrame() {
    return Checking;
}

uint64_t DrawLists::FramesDrawnWrong() {
    return WrongFrames;
}

void DrawLists::NoteFrameDrawnWrong() {
    ++WrongFrames;
}

void DrawLists::SourceChanging(const TSourceTag* tag) {
    // A list that draws its held operations leaves the set while this runs.
    const std::vector<TDrawList*> lists = HoldingLists();
    for (TDrawList* list : lists)
        list->SourceChanging(tag);
}

TSourceTag::TSourceTag() : FId(NewSourceId()) {}

TSourceTag::TSourceTag(const TSourceTag&) : FId(NewSourceId()) {}

TSourceTag& TSourceTag::operator=(const TSourceTag& other) {
    if (this != &other) Renew();
    return *this;
}

void TSourceTag::Renew() {
    Notify();
    FId = NewSourceId();
}

namespace {

uint64_t Mix(uint64_t hash, uint64_t value) {
    return (hash ^ value) * 0x100000001B3ULL;
}

uint64_t Mix(uint64_t hash, int32_t a, int32_t b) {
    return Mix(hash, uint64_t{static_cast<uint32_t>(a)} << 32 | static_cast<uint32_t>(b));
}

uint64_t Mix(uint64_t hash, const TRect& r) {
    return Mix(Mix(hash, r.Left, r.Top), r.Right, r.Bottom);
}

uint64_t Mix(uint64_t hash, const DrawOps::TPictureSource& s) {
    return Mix(Mix(hash, s.PictureId), s.PictureVersion);
}

// Where each kind draws and from what: enough to tell most calls apart.
uint64_t MixInputs(uint64_t hash, const DrawOps::TPicture& op) {
    return Mix(Mix(hash, op.Source), op.X, op.Y);
}
uint64_t MixInputs(uint64_t hash, const DrawOps::TStretchPicture& op) {
    return Mix(Mix(hash, op.Source), op.Rect);
}
uint64_t MixInputs(uint64_t hash, const DrawOps::TStretchWholePicture& op) {
    return Mix(Mix(hash, op.Source), op.Rect);
}
uint64_t MixInputs(uint64_t hash, const DrawOps::TRotatedPicture& op) {
    return Mix(Mix(Mix(hash, op.Source), op.X, op.Y), op.Angle, op.Pattern);
}
uint64_t MixInputs(uint64_t hash, const DrawOps::TBitmap& op) {
    return Mix(Mix(hash, op.BitmapId), op.X, op.Y);
}
uint64_t MixInputs(uint64_t hash, const DrawOps::TFill& op) {
    return Mix(hash, static_cast<uint32_t>(op.Color));
}
uint64_t MixInputs(uint64_t hash, const DrawOps::TFillRect& op) {
    return Mix(Mix(hash, op.Rect), static_cast<uint32_t>(op.Color));
}
uint64_t MixInputs(uint64_t hash, const DrawOps::TFillAdd& op) {
    return Mix(Mix(hash, op.Rect), static_cast<uint32_t>(op.Color));
}
uint64_t MixInputs(uint64_t hash, const DrawOps::TText& op) {
    hash = Mix(hash, op.X, op.Y);
    for (const char c : op.Text)
        hash = Mix(hash, static_cast<uint8_t>(c));
    return Mix(hash, op.Text.size());
}
uint64_t MixInputs(uint64_t hash, const DrawOps::TPolygon& op) {
    for (const TPoint& p : op.Points)
        hash = Mix(hash, p.X, p.Y);
    return Mix(hash, op.Points.size());
}

} // namespace

uint64_t TDrawOp::ComputeHash() const {
    const uint64_t hash = Mix(0xCBF29CE484222325ULL, Call.index());
    return std::visit([&](const auto& op) { return MixInputs(hash, op); }, Call);
}

TDrawList::TDrawList(TSurface& surface) : FSurface(surface) {
    FSurface.SetDrawList(this);
}

TDrawList::~TDrawList() {
    SetHolding(false);
    FSurface.SetDrawList(nullptr);
}

void TDrawList::SetHolding(bool holding) {
    if (holding == FHolding) return;
    FHolding = holding;
    std::vector<TDrawList*>& lists = HoldingLists();
    if (holding) {
        lists.push_back(this);
        DrawLists::Holding.fetch_add(1, std::memory_order_relaxed);
    } else {
        lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
        DrawLists::Holding.fetch_sub(1, std::memory_order_relaxed);
    }
}

bool TDrawList::Add(TDrawOp&& op) {
    op.Hash = op.ComputeHash();
    FCurrent.push_back(std::move(op));
    if (FHolding) return true;
    FBusy = true;
    return false;
}

void TDrawList::WrittenOutside() {
    if (FHolding) DrawHeld();
    FIncomplete = true;
}

void TDrawList::SourceChanging(const TSourceTag* tag) {
    if (!FHolding) return;
    if (std::any_of(FCurrent.begin(), FCurrent.end(),
                    [&](const TDrawOp& op) { return op.Tag == tag; }))
        DrawHeld();
}

namespace {

struct TBusy {
    bool& Flag;
    explicit TBusy(bool& flag) : Flag(flag) { Flag = true; }
    ~TBusy() { Flag = false; }
};

// Pixels compared at a time: a band of a changed rectangle.
constexpr int MaxComparedPixels = 32 * 1024;

// Rectangles kept apart at most; more are merged where that adds the least area.
constexpr size_t MaxChangeRects = 64;

int64_t Area(const TRect& r) {
    return IsRectEmpty(r) ? 0 : int64_t{r.Width()} * r.Height();
}

bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Adds what the rectangle covers outside the set's rectangles, in pieces, so that no two of them
// overlap (each is drawn once); past MaxChangeRects, the two whose union adds the least area
// are merged, with whatever their union overlaps.
void AddChange(std::vector<TRect>& rects, const TRect& r) {
    if (IsRectEmpty(r)) return;
    thread_local std::vector<TRect> pieces, next;
    pieces.assign(1, r);
    for (const TRect& s : rects) {
        next.clear();
        for (const TRect& p : pieces) {
            if (!Overlap(p, s)) {
                next.push_back(p);
                continue;
            }
            // The bands of p above and below s, and its parts beside s.
            if (p.Top < s.Top) next.push_back(TRect{p.Left, p.Top, p.Right, s.Top});
            if (s.Bottom < p.Bottom) next.push_back(TRect{p.Left, s.Bottom, p.Right, p.Bottom});
            const int top = std::max(p.Top, s.Top), bottom = std::min(p.Bottom, s.Bottom);
            if (p.Left < s.Left) next.push_back(TRect{p.Left, top, s.Left, bottom});
            if (s.Right < p.Right) next.push_back(TRect{s.Right, top, p.Right, bottom});
        }
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects.insert(rects.end(), pieces.begin(), pieces.end());
    while (rects.size() > MaxChangeRects) {
        size_t a = 0, b = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int64_t growth =
                    Area(UnionRect(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (growth < best) best = growth, a = i, b = j;
            }
        TRect merged = UnionRect(rects[a], rects[b]);
        rects.erase(rects.begin() + static_cast<ptrdiff_t>(b));
        rects.erase(rects.begin() + static_cast<ptrdiff_t>(a));
        // Taken in whole, so that the set shrinks and stays without overlaps.
        for (size_t i = 0; i < rects.size();) {
            if (Overlap(rects[i], merged)) {
                merged = UnionRect(merged, rects[i]);
                rects.erase(rects.begin() + static_cast<ptrdiff_t>(i));
                i = 0;
            } else {
                ++i;
            }
        }
        rects.push_back(merged);
    }
}

// How far ahead an operation is looked for in the other list after a mismatch (one that came
// or went), and after how many looks in a row that found nothing the lists are taken to differ
// op for op until two match again, so that a frame that changed everything (the map scrolled)
// costs little to match.
constexpr size_t Lookahead = 16;
constexpr int FruitlessLooks = 4;

} // namespace

namespace {

// A canvas set up as it was for a text operation.
TCanvas TextCanvas(const DrawOps::TText& op, TSurface& surface) {
    TCanvas canvas(surface);
    canvas.Font = op.Font;
    canvas.TransparentBackground = op.TransparentBackground;
    canvas.Brush = op.Brush;
    return canvas;
}

} // namespace

const TRect& TDrawList::BoxOf(TDrawOp& op) {
    if (!op.BoxKnown) {
        // Only a text's pixels are found late.
        const auto& text = std::get<DrawOps::TText>(op.Call);
        op.Box = TextCanvas(text, FSurface).TextBounds(text.X, text.Y, text.Text);
        op.BoxKnown = true;
    }
    return op.Box;
}

void TDrawList::FindChanges() {
    const size_t lastCount = FLast.size(), count = FCurrent.size();
    FLastMatched.assign(lastCount, 0);
    FCurrentMatched.assign(count, 0);
    int fruitless = 0;
    // Matched in order: the pairs keep their order in both lists.
    for (size_t i = 0, j = 0; i < lastCount && j < count;) {
        if (FLast[i] == FCurrent[j]) {
            if (!FCurrent[j].BoxKnown && FLast[i].BoxKnown) {
                FCurrent[j].Box = FLast[i].Box;
                FCurrent[j].BoxKnown = true;
            }
            FLastMatched[i++] = 1;
            FCurrentMatched[j++] = 1;
            fruitless = 0;
            continue;
        }
        size_t skipLast = 0, skipCurrent = 0;
        for (size_t k = 1;
             k <= Lookahead && fruitless < FruitlessLooks && !skipLast && !skipCurrent; ++k) {
            if (i + k < lastCount && FLast[i + k] == FCurrent[j])
                skipLast = k;
            else if (j + k < count && FLast[i] == FCurrent[j + k])
                skipCurrent = k;
        }
        if (skipLast || skipCurrent) {
            i += skipLast;
            j += skipCurrent;
        } else {
            ++fruitless;
            ++i, ++j;
        }
    }

    std::vector<TRect>& changes = FChanges.Rects;
    changes.clear();
    const TRect surface{0, 0, FSurface.Width(), FSurface.Height()};
    // What the unmatched operations cover; when their areas add up to more than the picture's
    // (the map scrolled), the one rectangle around it all.
    FBoxes.clear();
    int64_t covered = 0;
    TRect around{};
    const auto unmatched = [&](TDrawOp& op) {
        const TRect box = IntersectRect(BoxOf(op), surface);
        if (IsRectEmpty(box)) return;
        FBoxes.push_back(box);
        covered += Area(box);
        around = UnionRect(around, box);
    };
    for (size_t i = 0; i < lastCount; ++i)
        if (!FLastMatched[i]) unmatched(FLast[i]);
    for (size_t j = 0; j < count; ++j)
        if (!FCurrentMatched[j]) unmatched(FCurrent[j]);
    const int64_t surfaceArea = Area(surface);
    if (covered > surfaceArea) {
        changes.push_back(around);
    } else {
        for (const TRect& box : FBoxes)
            AddChange(changes, box);
    }
    FUnmatchedArea = 0;
    for (const TRect& r : changes)
        FUnmatchedArea += Area(r);
    for (size_t j = 0; j < count; ++j)
        if (FCurrentMatched[j] && FCurrent[j].Blends)
            for (const TRect& changed : FLastChanged)
                AddChange(changes, IntersectRect(BoxOf(FCurrent[j]), changed));
}

namespace {

// The parts of r that differ from before (r's pixels before it was drawn, row after row): one
// rectangle per run of changed rows, as wide as the changes in those rows.
void AddExactChanges(const TSurface& surface, const TRect& r, const std::vector<uint16_t>& before,
                     std::vector<TRect>& out) {
    const size_t width = static_cast<size_t>(r.Width());
    bool inRun = false;
    for (int y = r.Top; y < r.Bottom; ++y) {
        const uint16_t* now = surface.Row(y) + r.Left;
        const uint16_t* last = before.data() + static_cast<size_t>(y - r.Top) * width;
        if (std::memcmp(now, last, width * sizeof(uint16_t)) == 0) {
            inRun = false;
            continue;
        }
        int left = 0, right = r.Width();
        while (now[left] == last[left])
            ++left;
        while (now[right - 1] == last[right - 1])
            --right;
        if (inRun) {
            TRect& run = out.back();
            run.Left = std::min(run.Left, r.Left + left);
            run.Right = std::max(run.Right, r.Left + right);
            run.Bottom = y + 1;
        } else {
            out.push_back(TRect{r.Left + left, y, r.Left + right, y + 1});
            inRun = true;
        }
    }
}

} // namespace

void TDrawList::DrawChanges() {
    // Nothing is held while drawing: the sources may change (a scaled copy made, say).
    SetHolding(false);
    const TBusy busy(FBusy);
    // What really changed is found by comparing, unless the operations that changed cover much
    // of the picture (the map scrolled): then comparing would cost as much as drawing again.
    // Without comparing, blending operations over what changed are drawn again next frame too.
    const bool compare =
        FUnmatchedArea * 4 <= Area(TRect{0, 0, FSurface.Width(), FSurface.Height()});
    std::vector<TRect> exact;
    const TSurface& surface = FSurface;
    if (FChanges.Rects.empty()) return;
    // Each operation's pixels once, for testing it against every band.
    FOpBoxes.clear();
    for (TDrawOp& op : FCurrent)
        FOpBoxes.push_back(BoxOf(op));
    for (const TRect& change : FChanges.Rects) {
        // Compared a band at a time, so that what is kept for comparing stays small.
        const int bandRows = compare ? std::max(1, MaxComparedPixels / std::max(1, change.Width()))
                                     : change.Height();
        for (int top = change.Top; top < change.Bottom; top += bandRows) {
            const TRect band{change.Left, top, change.Right,
                             std::min(change.Bottom, top + bandRows)};
            if (compare) {
                FBefore.resize(static_cast<size_t>(Area(band)));
                for (int y = band.Top; y < band.Bottom; ++y)
                    std::memcpy(FBefore.data() + static_cast<size_t>(y - band.Top) * band.Width(),
                                surface.Row(y) + band.Left, band.Width() * sizeof(uint16_t));
            }
            FSurface.SetClip(band);
            for (size_t i = 0; i < FCurrent.size(); ++i)
                if (Overlap(FOpBoxes[i], band)) Draw(FCurrent[i], FSurface);
            if (compare) AddExactChanges(surface, band, FBefore, exact);
        }
    }
    FSurface.ResetClip();
    if (compare) FChanges.Rects = std::move(exact);
}

void TDrawList::DrawHeld() {
    SetHolding(false);
    const TBusy busy(FBusy);
    for (const TDrawOp& op : FCurrent)
        Draw(op, FSurface);
}

namespace {

// Each kind drawn again as its call drew it.
struct TDrawAgain {
    TSurface& Target;
    void operator()(const DrawOps::TPicture& op) const {
        op.Source.Item->Draw(Target, op.X, op.Y, op.Pattern);
    }
    void operator()(const DrawOps::TStretchPicture& op) const {
        op.Source.Item->StretchDraw(Target, op.Rect, op.Pattern);
    }
    void operator()(const DrawOps::TStretchWholePicture& op) const {
        op.Source.Item->StretchDrawWhole(Target, op.Rect);
    }
    void operator()(const DrawOps::TRotatedPicture& op) const {
        op.Source.Item->DrawRotate(Target, op.X, op.Y, op.Width, op.Height, op.Pattern, op.CentreX,
                                   op.CentreY, op.Angle);
    }
    void operator()(const DrawOps::TBitmap& op) const { op.Bitmap->DrawOn(Target, op.X, op.Y); }
    void operator()(const DrawOps::TFill& op) const { Target.Fill(op.Color); }
    void operator()(const DrawOps::TFillRect& op) const { Target.FillRect(op.Rect, op.Color); }
    void operator()(const DrawOps::TFillAdd& op) const { Target.FillRectAdd(op.Rect, op.Color); }
    void operator()(const DrawOps::TText& op) const {
        TextCanvas(op, Target).TextOut(op.X, op.Y, op.Text);
    }
    void operator()(const DrawOps::TPolygon& op) const {
        TCanvas canvas(Target);
        canvas.Pen = op.Pen;
        canvas.Brush = op.Brush;
        canvas.Polygon(op.Points);
    }
};

} // namespace

void TDrawList::Draw(const TDrawOp& op, TSurface& target) {
    std::visit(TDrawAgain{target}, op.Call);
}

bool TDrawList::ChangesDrawnAsWhole() {
    SetHolding(false);
    if (!FCheckBefore) {
        FCheckBefore = std::make_unique<TSurface>();
        FCheckWhole = std::make_unique<TSurface>();
    }
    TSurface& before = *FCheckBefore;
    TSurface& whole = *FCheckWhole;
    // Copied by memcpy: the sanitizers' memmove, which a vector's copy takes, is many times
    // slower, and the soak test checks every frame.
    const auto copy = [](const TSurface& from, TSurface& to) {
        if (to.Width() != from.Width() || to.Height() != from.Height())
            to.SetSize(from.Width(), from.Height());
        std::memcpy(to.Pixels().data(), from.Pixels().data(),
                    from.Pixels().size() * sizeof(uint16_t));
    };
    copy(std::as_const(FSurface), before);
    copy(before, whole);
    for (const TDrawOp& op : FCurrent)
        Draw(op, whole);
    DrawChanges();
    const TSurface& now = FSurface;
    if (now.Pixels() != std::as_const(whole).Pixels()) return false;
    // Outside the changes the surface is as it was: before with the changes copied in from now
    // is then now.
    const TRect surface{0, 0, now.Width(), now.Height()};
    for (const TRect& change : FChanges.Rects) {
        const TRect r = IntersectRect(change, surface);
        for (int y = r.Top; y < r.Bottom; ++y)
            std::copy(now.Row(y) + r.Left, now.Row(y) + r.Right, before.Row(y) + r.Left);
    }
    return now.Pixels() == std::as_const(before).Pixels();
}

const TFrameChanges& TDrawList::EndFrame() {
    FChanges.Known = FHolding;
    if (FHolding) {
        FindChanges();
        if (Checking) {
            if (!ChangesDrawnAsWhole()) ++WrongFrames;
        } else {
            DrawChanges();
        }
        if (FChanges.Rects.empty()) ++FRepeated;
        FLastChanged = FChanges.Rects;
    } else {
        FChanges.Rects.clear();
    }
    FEndedAsLast = Checking && FLast == FCurrent;
    // Swapped, so that both lists keep their room from frame to frame.
    std::swap(FLast, FCurrent);
    FCurrent.clear();
    FEndedIncomplete = FIncomplete;
    FIncomplete = false;
    FSourceChangesAtEnd = DrawLists::SourceChanges.load(std::memory_order_relaxed);
    return FChanges;
}

bool TDrawList::CanRepeat() const {
    return FHolding && !FIncomplete &&
           FSourceChangesAtEnd == DrawLists::SourceChanges.load(std::memory_order_relaxed) &&
           FCurrent.size() <= FLast.size() &&
           std::equal(FCurrent.begin(), FCurrent.end(), FLast.begin());
}

const TFrameChanges& TDrawList::EndRepeatedFrame() {
    FCurrent.clear();
    FChanges.Rects.clear();
    FChanges.Known = !FIncomplete;
    FEndedIncomplete = FIncomplete;
    FIncomplete = false;
    if (FChanges.Known) {
        FLastChanged.clear();
        ++FRepeated;
    }
    // A source that changed since CanRepeat is seen by the next frame, which then draws.
    FEndedAsLast = true;
    return FChanges;
}

void TDrawList::StartFrame(const std::vector<TRect>* compared) {
    if (!FChanges.Known) {
        if (compared)
            FLastChanged = *compared;
        else
            FLastChanged.assign(1, TRect{0, 0, FSurface.Width(), FSurface.Height()});
    }
    SetHolding(!FEndedIncomplete && !FIncomplete);
}
