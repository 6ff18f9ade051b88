/*
 * Turns a map's text source into its fixed-size binary record and back. TMapReader goes through
 * the split lines once and fills a TMapSource from the keys and sections, changing its legend as
 * it goes, so a tile line counts only for rows below it. EncodeMapRecord and DecodeMapRecord copy
 * between that struct and fixed offsets of the record, and FormatMapSource writes the struct in
 * the source form. Bad input goes to RaiseError, which the code relies on not to return.
 */
#include "tools/databuilder/MapSource.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/TextFile.h"

namespace fs = std::filesystem;

namespace {

// Both ends belong to the range, so a single number has First equal to Last.
struct TTileRange {
    int First = 0;
    int Last = 0;
};

// The legend every map starts with; a map's own "tile" lines add to it or replace entries.
constexpr struct {
    char Symbol;
    TTileRange Range;
} DefaultLegend[] = {
    {'.', {0, 3}},     {',', {10, 12}},   {'=', {20, 20}},   {'_', {30, 33}},   {':', {40, 44}},
    {';', {50, 54}},   {'~', {60, 63}},   {'*', {70, 73}},   {'+', {80, 83}},   {'%', {90, 94}},
    {'#', {100, 103}}, {'H', {110, 113}}, {'R', {120, 124}}, {'B', {130, 133}}, {'A', {140, 143}},
    {'I', {150, 153}}, {'M', {160, 163}}, {'X', {170, 172}},
};

// Characters the dump gives to numbers whose family character is taken: none of them stands
// in the default legend, so a reader never mistakes one for a family.
constexpr std::string_view SymbolPool =
    "0123456789abcdefghijklmnopqrstuvwxyzCDEFGJKLNOPQSTUVWYZ!$&'()-/<>?@[]^`{|}\"";

std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// Takes the whole text or fails: "12a" leaves p short of the end, and an empty text or a value
// beyond int sets ec. from_chars skips no leading blanks, so callers trim first.
bool ParseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// -1 marks a character that is no hex digit; callers test for it before they join two digits into
// a byte.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <size_t N>
void ParseHexBlock(const std::string& hex, std::array<uint8_t, N>& out, const std::string& where) {
    // A shorter block is accepted and its rest stays zero from the fill below. The 41-byte info
    // block takes up to 82 digits.
    if (hex.size() % 2 != 0 || hex.size() > 2 * N)
        RaiseError(where + ": needs at most " + std::to_string(N) +
                   " bytes as pairs of hex digits");
    out.fill(0);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) RaiseError(where + ": not a hex digit");
        out[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
}

template <size_t N> std::string HexBlock(const std::array<uint8_t, N>& bytes) {
    static const char* digits = "0123456789abcdef";
    // Trailing zero bytes are dropped because ParseHexBlock fills them in again: 00 ff 00 00 is
    // written as 00ff. Leading zeros stay, since they fix the position of what follows.
    size_t used = N;
    while (used > 0 && bytes[used - 1] == 0)
        --used;
    std::string s;
    for (size_t i = 0; i < used; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

template <size_t N> bool AllZero(const std::array<uint8_t, N>& a) {
    return std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0; });
}

// The variant a cell takes from a range: fixed by the map and the cell, so a rebuild is identical.
int PickVariant(const std::string& mapName, int x, int y, TTileRange r) {
    // The arithmetic is unsigned and wraps at 32 bits. Changing a constant or the order of the
    // steps would redraw the variants of existing maps.
    uint32_t h = 2166136261u;
    for (unsigned char c : mapName)
        h = (h ^ c) * 16777619u;
    // y is at most 70, below 131, so x * 131 + y differs for each cell: (1, 70) gives 201 and (2,
    // 1) gives 263.
    h = (h ^ static_cast<uint32_t>(x * 131 + y)) * 16777619u;
    // Brings high bits down, since the remainder below uses just the low bits when the range's
    // length is a power of two.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The range 10-12 holds three numbers, so h % 3 adds 0, 1 or 2 to 10. A Last one below First
    // would make the divisor zero; ReadLegendEntry refuses such a range.
    return r.First + static_cast<int>(h % static_cast<uint32_t>(r.Last - r.First + 1));
}

// The source's lines, without a UTF-8 byte order mark and without the CR of CR LF ends.
std::vector<std::string> SplitLines(std::string_view rest) {
    std::vector<std::string> lines;
    // A mark left in place would become part of the first line, which would then not be recognised
    // as a comment or key.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // Text after the last line end is still a line, while a final line end adds no empty one:
        // "a\nb" and "a\nb\n" both give two lines.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return lines;
}

// Compared with the whole trimmed line, so a heading takes nothing after it, not even a comment.
bool IsSectionHeading(const std::string& line) {
    return line == "tiles" || line == "tiles-hex" || line == "layer2" || line == "layer3";
}

bool IsLegendEntry(const std::string& line) {
    return line.rfind("tile ", 0) == 0 || line.rfind("tile\t", 0) == 0;
}

// "<first>" or "<first>-<last>".
bool ParseTileRange(const std::string& numbers, TTileRange& r) {
    // The first dash splits the text, so "-5" leaves an empty first part and fails.
    const size_t dash = numbers.find('-');
    if (dash == std::string::npos) {
        if (!ParseInt(numbers, r.First)) return false;
        r.Last = r.First;
        return true;
    }
    return ParseInt(Trim(std::string_view(numbers).substr(0, dash)), r.First) &&
           ParseInt(Trim(std::string_view(numbers).substr(dash + 1)), r.Last);
}

// One map source read line by line: the keys, the legend entries and the sections of rows.
class TMapReader {
public:
    // The legend starts as a copy of the default one, so tile lines change it for this map only.
    // The name must be set before any section is read, because PickVariant hashes it.
    TMapReader(const std::string& text, const std::string& name, const std::string& file)
        : FFile(file), FLines(SplitLines(text)) {
        if (!Utf8ToCp1250(name, FMap.Name) || FMap.Name.empty() || FMap.Name.size() > 63)
            RaiseError(file + ": the map name \"" + name + "\" must be 1 to 63 cp1250 characters");
        for (const auto& e : DefaultLegend)
            FLegend[e.Symbol] = e.Range;
    }

    TMapSource Read() {
        size_t i = 0;
        // The index moves by what each kind of line uses up. Section rows do not come through
        // here, so a row that starts with '#' is tile data, while elsewhere such a line is a
        // comment.
        while (i < FLines.size()) {
            const std::string line = Trim(FLines[i]);
            if (line.empty() || line[0] == '#') {
                ++i;
            } else if (IsSectionHeading(line)) {
                ReadSection(i, line);
                i += MapSide + 1;
            } else if (IsLegendEntry(line)) {
                ReadLegendEntry(i, line);
                ++i;
            } else {
                ReadKey(i, line);
                ++i;
            }
        }
        // The other two layers may be missing and then stay zero.
        if (!FHaveTextName) RaiseError(FFile + ": TextName missing");
        if (!FSections.contains("tiles")) RaiseError(FFile + ": the tiles section is missing");
        return FMap;
    }

private:
    std::string Where(size_t line) const { return FFile + ":" + std::to_string(line + 1); }

    // The heading at line i and the 70 rows under it: characters of the legend for "tiles",
    // two-digit hex numbers for the others.
    void ReadSection(size_t i, const std::string& heading) {
        const bool hex = heading != "tiles";
        // Both headings fill the same layer and share one name in FSections: a map with tiles and
        // tiles-hex counts as having two tiles sections, and either one satisfies the check in
        // Read.
        const std::string section = heading == "tiles-hex" ? "tiles" : heading;
        if (!FSections.insert(section).second)
            RaiseError(Where(i) + ": a second " + section + " section");
        std::array<uint8_t, MapCells>& layer = section == "tiles"    ? FMap.Tiles
                                               : section == "layer2" ? FMap.Layer2
                                                                     : FMap.Layer3;
        // The row is measured untrimmed and in bytes, 70 for characters and 140 for hex, so a
        // trailing blank counts.
        const size_t width = hex ? 2 * MapSide : MapSide;
        for (int y = 1; y <= MapSide; ++y) {
            const size_t at = i + y;
            if (at >= FLines.size())
                RaiseError(Where(i) + ": the " + heading + " section has " + std::to_string(y - 1) +
                           " rows; a map has 70");
            const std::string& row = FLines[at];
            if (row.size() != width)
                RaiseError(Where(at) + ": row " + std::to_string(y) + " is " +
                           std::to_string(row.size()) + " characters long; it must be " +
                           std::to_string(width));
            // Cells are stored column after column while the text runs row by row: column 2 of row
            // 1 goes to index 70, column 1 of row 2 to index 1.
            for (int x = 1; x <= MapSide; ++x)
                layer[(x - 1) * MapSide + (y - 1)] =
                    hex ? HexCell(row, at, x) : LegendCell(row, at, x, y);
        }
    }

    uint8_t HexCell(const std::string& row, size_t at, int x) const {
        // Column 3 reads characters 4 and 5 of the row, counted from 0.
        const int hi = HexDigit(row[2 * (x - 1)]), lo = HexDigit(row[2 * (x - 1) + 1]);
        if (hi < 0 || lo < 0)
            RaiseError(Where(at) + ": column " + std::to_string(x) +
                       ": not a two-digit hex number");
        return static_cast<uint8_t>(hi * 16 + lo);
    }

    uint8_t LegendCell(const std::string& row, size_t at, int x, int y) const {
        const auto it = FLegend.find(row[x - 1]);
        if (it == FLegend.end())
            RaiseError(Where(at) + ": column " + std::to_string(x) + ": character '" +
                       std::string(1, row[x - 1]) + "' is not in the legend");
        return static_cast<uint8_t>(PickVariant(FMap.Name, x, y, it->second));
    }

    // "tile <character> <number>[-<number>]": adds to the legend or replaces an entry.
    void ReadLegendEntry(size_t i, const std::string& line) {
        // Drops "tile" and the blank after it. The shortest rest that passes has three characters,
        // as in ". 0".
        const std::string rest = Trim(std::string_view(line).substr(5));
        if (rest.size() < 3 || (rest[1] != ' ' && rest[1] != '\t'))
            RaiseError(Where(i) +
                       ": write a legend entry as: tile <character> <number>[-<number>]");
        const char symbol = rest[0];
        // An ASCII character takes one byte, just as one cell of a row does.
        if (static_cast<unsigned char>(symbol) < 33 || static_cast<unsigned char>(symbol) > 126)
            RaiseError(Where(i) + ": a legend character must be printable ASCII");
        TTileRange r;
        if (!ParseTileRange(Trim(std::string_view(rest).substr(2)), r) || r.First < 0 ||
            r.Last > 255 || r.Last < r.First)
            RaiseError(Where(i) + ": tile numbers lie in 0..255");
        // Replaces the character's earlier range and does not widen it.
        FLegend[symbol] = r;
    }

    // "key = value": TextName, info or extra.
    void ReadKey(size_t i, const std::string& line) {
        // The first equals sign splits the line, so a value may contain more of them.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            RaiseError(Where(i) + ": expected \"key = value\", \"tile\" or a section name");
        const std::string key = Trim(std::string_view(line).substr(0, eq));
        const std::string value = Trim(std::string_view(line).substr(eq + 1));
        if (key == "TextName") {
            if (!Utf8ToCp1250(value, FMap.TextName))
                RaiseError(Where(i) + ": TextName holds a character that cp1250 cannot hold");
            // Counted after the conversion, in cp1250 bytes as the record stores them.
            if (FMap.TextName.empty() || FMap.TextName.size() > MapTextNameBytes)
                RaiseError(Where(i) + ": TextName is " + std::to_string(FMap.TextName.size()) +
                           " bytes; the field holds 1 to 21");
            FHaveTextName = true;
        } else if (key == "info") {
            ParseHexBlock(value, FMap.Info, Where(i) + ": info");
        } else if (key == "extra") {
            ParseHexBlock(value, FMap.Extra, Where(i) + ": extra");
        } else {
            RaiseError(Where(i) + ": unknown key '" + key + "'");
        }
    }

    const std::string FFile;
    const std::vector<std::string> FLines;
    TMapSource FMap;
    std::map<char, TTileRange> FLegend;
    std::set<std::string> FSections;
    bool FHaveTextName = false;
};

} // namespace

TMapSource ParseMapSource(const std::string& text, const std::string& name,
                          const std::string& file) {
    return TMapReader(text, name, file).Read();
}

// The file's stem becomes the map's name, so renaming a file also changes which variants its cells
// take.
TMapSource ReadMapSource(const std::string& file) {
    return ParseMapSource(ReadTextFile(file, file), fs::path(file).stem().string(), file);
}

std::vector<TMapSource> ReadMapFolder(const std::string& folder) {
    return ReadSourceFolder<TMapSource>(folder, ".txt", ReadMapSource);
}

// Info lies at 0..40, TextName at 41..61, Extra at 64..103, and the three layers of 4900 bytes
// start at 104, 5004 and 9904 and end at 14804. DecodeMapRecord uses the same offsets and has to
// change together with this.
TMapRecordBytes EncodeMapRecord(const TMapSource& map) {
    // Zeroed first, so a short name is padded with zeros and bytes 62 and 63 are zero too.
    TMapRecordBytes b{};
    std::memcpy(b.data(), map.Info.data(), map.Info.size());
    std::memcpy(b.data() + 41, map.TextName.data(),
                std::min<size_t>(map.TextName.size(), MapTextNameBytes));
    std::memcpy(b.data() + 64, map.Extra.data(), map.Extra.size());
    std::memcpy(b.data() + 104, map.Tiles.data(), MapCells);
    std::memcpy(b.data() + 104 + MapCells, map.Layer2.data(), MapCells);
    std::memcpy(b.data() + 104 + 2 * MapCells, map.Layer3.data(), MapCells);
    return b;
}

TMapSource DecodeMapRecord(const TMapRecordBytes& b, const std::string& name) {
    TMapSource map;
    map.Name = name;
    std::memcpy(map.Info.data(), b.data(), map.Info.size());
    const char* text = reinterpret_cast<const char*>(b.data() + 41);
    // A name that fills all 21 bytes has no closing zero, so the field's size bounds the scan.
    map.TextName.assign(text, strnlen(text, MapTextNameBytes));
    std::memcpy(map.Extra.data(), b.data() + 64, map.Extra.size());
    std::memcpy(map.Tiles.data(), b.data() + 104, MapCells);
    std::memcpy(map.Layer2.data(), b.data() + 104 + MapCells, MapCells);
    std::memcpy(map.Layer3.data(), b.data() + 104 + 2 * MapCells, MapCells);
    return map;
}

std::string FormatMapSource(const TMapSource& map) {
    std::string out = "# Map " + Cp1250ToUtf8(map.Name) + "\n";
    out += "TextName = " + Cp1250ToUtf8(map.TextName) + "\n";
    if (!AllZero(map.Info)) out += "info = " + HexBlock(map.Info) + "\n";
    if (!AllZero(map.Extra)) out += "extra = " + HexBlock(map.Extra) + "\n";

    // Each number gets the character whose default range holds it, if still free, so the dump
    // reads like the sources; each character stands for exactly one number.
    std::set<int> used(map.Tiles.begin(), map.Tiles.end());
    std::map<int, char> symbolOf;
    std::set<char> taken;
    // Numbers come in ascending order, so the lowest one of a family gets its character: with 100
    // and 102 in use, 100 becomes # and 102 takes one from SymbolPool below.
    for (int t : used)
        for (const auto& e : DefaultLegend)
            if (t >= e.Range.First && t <= e.Range.Last && !taken.contains(e.Symbol)) {
                symbolOf[t] = e.Symbol;
                taken.insert(e.Symbol);
                break;
            }
    for (int t : used) {
        if (symbolOf.contains(t)) continue;
        for (char c : SymbolPool)
            if (!taken.contains(c)) {
                symbolOf[t] = c;
                taken.insert(c);
                break;
            }
    }
    auto hexRows = [](const std::array<uint8_t, MapCells>& layer) {
        static const char* digits = "0123456789abcdef";
        std::string s;
        for (int y = 1; y <= MapSide; ++y) {
            for (int x = 1; x <= MapSide; ++x) {
                uint8_t v = layer[(x - 1) * MapSide + (y - 1)];
                s += digits[v >> 4];
                s += digits[v & 15];
            }
            s += "\n";
        }
        return s;
    };
    // The sizes differ when the pool ran out. One number without a character is enough to write
    // the layer as hex, which needs no legend.
    if (symbolOf.size() == used.size()) {
        // A range of one number leaves PickVariant no choice, so reading the dump gives back
        // exactly this number. The lines must stand above the tiles heading to count for its rows.
        for (const auto& [t, c] : symbolOf)
            out += std::string("tile ") + c + " " + std::to_string(t) + "\n";
        out += "tiles\n";
        for (int y = 1; y <= MapSide; ++y) {
            for (int x = 1; x <= MapSide; ++x)
                out += symbolOf[map.Tile(x, y)];
            out += "\n";
        }
    } else {
        out += "tiles-hex\n" + hexRows(map.Tiles);
    }
    if (!AllZero(map.Layer2)) out += "layer2\n" + hexRows(map.Layer2);
    if (!AllZero(map.Layer3)) out += "layer3\n" + hexRows(map.Layer3);
    return out;
}
