// Picture lists: named pictures, each a grid of equal patterns with an optional transparent colour.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Surface.h"

class TPictureItem {
public:
    std::string Name;
    int PatternWidth = 0;  // 0: the whole width
    int PatternHeight = 0; // 0: the whole height
    bool Transparent = true;
    TColor TransparentColor = 0;
    TSurface Picture; // the whole picture, converted to RGB565 once at load

    TPictureItem() = default;
    TPictureItem(const TPictureItem&) = default;
    TPictureItem(TPictureItem&&) = default;
    TPictureItem& operator=(const TPictureItem&) = default;
    TPictureItem& operator=(TPictureItem&&) = default;
    // A draw list holding this picture's operations draws them while all of it is still there.
    // Only memory running out can throw in here, and that ends the game anyway.
    ~TPictureItem() { Picture.Tag().Notify(); } // NOLINT(bugprone-exception-escape)

    int Width() const { return Picture.Width(); }
    int Height() const { return Picture.Height(); }
    int EffectivePatternWidth() const { return PatternWidth > 0 ? PatternWidth : Width(); }
    int EffectivePatternHeight() const { return PatternHeight > 0 ? PatternHeight : Height(); }
    // Patterns run left to right, then top to bottom.
    int PatternCount() const { return Layout().Count; }
    // Patterns in a row: the frames of an animation strip.
    int PatternColumns() const { return Layout().Columns; }
    TRect PatternRect(int pattern) const;

    // All drawing clips at the destination's edges; an out-of-range pattern draws nothing.
    void Draw(TSurface& dest, int x, int y, int pattern) const;
    // Right and bottom of the rectangle exclusive.
    void StretchDraw(TSurface& dest, const TRect& rect, int pattern) const;
    void StretchDrawWhole(TSurface& dest, const TRect& rect) const;
    // Angle in 256ths of a turn, clockwise on the screen. (centerX, centerY) are fractions of the
    // width x height box: the pivot at that point of the box lands on (x, y).
    void DrawRotate(TSurface& dest, int x, int y, int width, int height, int pattern,
                    double centerX, double centerY, int angle) const;

private:
    // The grid of patterns as worked out for one shape of the picture and its patterns: drawing
    // asks for it on every call, and working it out takes four divisions.
    struct TPatternLayout {
        int PatternWidth = -1;
        int PatternHeight = -1;
        int Width = -1;
        int Height = -1;
        int Columns = 0;
        int Count = 0;
    };
    mutable TPatternLayout FLayout;
    const TPatternLayout& Layout() const {
        if (FLayout.PatternWidth != PatternWidth || FLayout.PatternHeight != PatternHeight ||
            FLayout.Width != Width() || FLayout.Height != Height())
            WorkOutLayout();
        return FLayout;
    }
    void WorkOutLayout() const;

    // Per row, the columns outside which no pixel has the key colour, for one version of a
    // surface and one key.
    struct TKeyRows {
        bool Valid = false;
        uint64_t Version = 0;
        uint16_t Key = 0;
        std::vector<TSpan> Rows;
    };
    // A source rectangle scaled to a whole destination size, kept so that stretching the same
    // pattern to the same size again is a plain (or keyed) copy. Valid while the picture's
    // version is the one it was made from.
    struct TScaled {
        TRect Source;
        int Width = 0;
        int Height = 0;
        uint64_t Version = 0;
        uint64_t LastUse = 0;
        TSurface Pixels;
        TKeyRows Keys;
    };
    // Drawing is single-threaded; the cache is filled from const drawing calls.
    mutable std::vector<TScaled> FScaled;
    mutable uint64_t FUseClock = 0;
    mutable TKeyRows FPictureKeys;

    // The drawing operation of a call on this picture, for the draw lists.
    TDrawOp Op(DrawOps::TCall call) const;
    DrawOps::TPictureSource OpSource() const;
    static const TSpan* KeySpans(const TSurface& surface, uint16_t key, TKeyRows& rows);
    void DrawRect(TSurface& dest, int x, int y, const TRect& source) const;

    TScaled& ScaledPattern(const TRect& source, int width, int height) const;
    void StretchRect(TSurface& dest, const TRect& rect, const TRect& source) const;
};

class TDXImageList {
public:
    // Replaces the contents. Errors: "Cannot open file %s", "Invalid stream format", "Stream read
    // error".
    void LoadFromFile(const std::string& fileName);
    // The bytes of a list file; fileName names it in messages.
    void LoadFromBytes(const std::vector<uint8_t>& bytes, const std::string& fileName);
    // Starts reading and decoding these list files ("data/..." names) on threads of their own,
    // so that the first LoadFromFile of each finds its pictures decoded. That load still reads
    // the file itself and takes them only when its bytes are the ones decoded.
    static void DecodeAhead(const std::vector<std::string>& dataNames);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    // "List index out of bounds (%d)" for a bad index.
    TPictureItem& Items(int index);
    // Nothing for a bad index, for callers that draw nothing then.
    TPictureItem* ItemOrNull(int index);
    // Case-insensitive; "Image '%s' not found".
    TPictureItem& Find(std::string_view name);
    // The first item of the name, in any letter case, or -1. The names are taken as the list
    // last changed: an item keeps its name while it is in a list.
    int IndexOf(std::string_view name) const;
    void Add(std::unique_ptr<TPictureItem> item);

private:
    // decoded: the pictures of the records in order, or empty to decode them here.
    void Load(const std::vector<uint8_t>& bytes, const std::string& fileName,
              std::vector<TSurface>& decoded);

    void Changed() { FIndexed = false; }

    // Names as AnsiSameText compares them.
    struct TNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct TNameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::vector<std::unique_ptr<TPictureItem>> FItems;
    // The first position of every name, made by the first lookup after a change: the screens
    // look their pictures up by name every frame.
    mutable std::unordered_map<std::string, int, TNameHash, TNameEqual> FIndex;
    mutable bool FIndexed = false;
};
