#include "platform/DrawList.h"

#include <algorithm>
#include <iterator>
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

TDrawOp::TDrawOp(TDrawKind kind, std::initializer_list<int32_t> values) : Kind(kind) {
    std::copy_n(values.begin(), std::min(values.size(), Values.size()), Values.begin());
}

bool TDrawOp::operator==(const TDrawOp& other) const {
    return Kind == other.Kind && SourceId == other.SourceId &&
           SourceVersion == other.SourceVersion && Values == other.Values &&
           Centre == other.Centre && Text == other.Text && FontName == other.FontName &&
           Points == other.Points;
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
    FMatched = 0;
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
    if (FHolding) {
        if (FMatched < FLast.size() && FLast[FMatched] == op) {
            FLast[FMatched].Source = op.Source;
            FLast[FMatched].Tag = op.Tag;
            ++FMatched;
            return true;
        }
        DrawHeld();
    }
    FCurrent.push_back(std::move(op));
    FBusy = true;
    return false;
}

void TDrawList::Written() {
    if (FBusy) return;
    if (FHolding) DrawHeld();
    FIncomplete = true;
}

void TDrawList::SourceChanging(const TSourceTag* tag) {
    if (!FHolding) return;
    const auto held = FLast.begin() + static_cast<ptrdiff_t>(FMatched);
    if (std::any_of(FLast.begin(), held, [&](const TDrawOp& op) { return op.Tag == tag; }))
        DrawHeld();
}

void TDrawList::DrawHeld() {
    const size_t held = FMatched;
    SetHolding(false);
    struct TBusy {
        bool& Flag;
        explicit TBusy(bool& flag) : Flag(flag) { Flag = true; }
        ~TBusy() { Flag = false; }
    } busy(FBusy);
    const auto end = FLast.begin() + static_cast<ptrdiff_t>(held);
    for (auto op = FLast.begin(); op != end; ++op)
        Draw(*op);
    FCurrent.assign(std::make_move_iterator(FLast.begin()), std::make_move_iterator(end));
}

void TDrawList::Draw(const TDrawOp& op) {
    const auto& v = op.Values;
    const auto* picture = static_cast<const TPictureItem*>(op.Source);
    switch (op.Kind) {
    case TDrawKind::Picture:
        return picture->Draw(FSurface, v[4], v[5], v[6]);
    case TDrawKind::StretchPicture:
        return picture->StretchDraw(FSurface, TRect{v[4], v[5], v[6], v[7]}, v[8]);
    case TDrawKind::StretchWholePicture:
        return picture->StretchDrawWhole(FSurface, TRect{v[4], v[5], v[6], v[7]});
    case TDrawKind::RotatedPicture:
        return picture->DrawRotate(FSurface, v[4], v[5], v[6], v[7], v[8], op.Centre[0],
                                   op.Centre[1], v[9]);
    case TDrawKind::Bitmap:
        return static_cast<const TDIB*>(op.Source)->DrawOn(FSurface, v[0], v[1]);
    case TDrawKind::Fill:
        return FSurface.Fill(v[0]);
    case TDrawKind::FillRect:
        return FSurface.FillRect(TRect{v[0], v[1], v[2], v[3]}, v[4]);
    case TDrawKind::FillAdd:
        return FSurface.FillRectAdd(TRect{v[0], v[1], v[2], v[3]}, v[4]);
    case TDrawKind::Text: {
        TCanvas canvas(FSurface);
        canvas.Font = TFont{op.FontName, v[2], v[3], static_cast<TFontStyles>(v[4])};
        canvas.TransparentBackground = v[5] != 0;
        canvas.Brush = TBrush{v[7], static_cast<TBrushStyle>(v[6])};
        return canvas.TextOut(v[0], v[1], op.Text);
    }
    case TDrawKind::Polygon: {
        TCanvas canvas(FSurface);
        canvas.Pen = TPen{v[0], v[1]};
        canvas.Brush = TBrush{v[3], static_cast<TBrushStyle>(v[2])};
        return canvas.Polygon(op.Points);
    }
    }
}

bool TDrawList::EndFrame() {
    const bool repeated = FHolding && FMatched == FLast.size() && !FIncomplete;
    if (repeated) {
        ++FRepeated;
        SetHolding(false);
    } else {
        if (FHolding) DrawHeld();
        // Swapped, so that both lists keep their room from frame to frame.
        std::swap(FLast, FCurrent);
    }
    FCurrent.clear();
    FEndedIncomplete = FIncomplete;
    FIncomplete = false;
    return repeated;
}

void TDrawList::StartFrame(bool settled) {
    SetHolding(settled && !FEndedIncomplete);
}
