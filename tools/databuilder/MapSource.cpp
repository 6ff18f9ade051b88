#include "tools/databuilder/MapSource.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/Cp1250.h"
#include "platform/Errors.h"
#include "tools/databuilder/TextFile.h"

namespace fs = std::filesystem;

namespace {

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

bool ParseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <size_t N>
void ParseHexBlock(const std::string& hex, std::array<uint8_t, N>& out, const std::string& where) {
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
    uint32_t h = 2166136261u;
    for (unsigned char c : mapName)
        h = (h ^ c) * 16777619u;
    h = (h ^ static_cast<uint32_t>(x * 131 + y)) * 16777619u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return r.First + static_cast<int>(h % static_cast<uint32_t>(r.Last - r.First + 1));
}

} // namespace

TMapSource ParseMapSource(const std::string& text, const std::string& name,
                          const std::string& file) {
    TMapSource map;
    if (!Utf8ToCp1250(name, map.Name) || map.Name.empty() || map.Name.size() > 63)
        RaiseError(file + ": the map name \"" + name + "\" must be 1 to 63 cp1250 characters");
    std::map<char, TTileRange> legend;
    for (const auto& e : DefaultLegend)
        legend[e.Symbol] = e.Range;

    std::vector<std::string> lines;
    {
        std::string_view rest(text);
        if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string line(rest.substr(0, end));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
    }

    bool haveTextName = false, haveTiles = false;
    std::set<std::string> sections;
    size_t i = 0;
    auto where = [&](size_t line) { return file + ":" + std::to_string(line + 1); };
    while (i < lines.size()) {
        const std::string line = Trim(lines[i]);
        if (line.empty() || line[0] == '#') {
            ++i;
            continue;
        }
        if (line == "tiles" || line == "tiles-hex" || line == "layer2" || line == "layer3") {
            const bool hex = line != "tiles";
            const std::string section = line == "tiles-hex" ? "tiles" : line;
            if (!sections.insert(section).second)
                RaiseError(where(i) + ": a second " + section + " section");
            std::array<uint8_t, MapCells>& layer = section == "tiles"    ? map.Tiles
                                                   : section == "layer2" ? map.Layer2
                                                                         : map.Layer3;
            haveTiles = haveTiles || section == "tiles";
            const size_t width = hex ? 2 * MapSide : MapSide;
            for (int y = 1; y <= MapSide; ++y) {
                const size_t at = i + y;
                if (at >= lines.size())
                    RaiseError(where(i) + ": the " + line + " section has " +
                               std::to_string(y - 1) + " rows; a map has 70");
                const std::string& row = lines[at];
                if (row.size() != width)
                    RaiseError(where(at) + ": row " + std::to_string(y) + " is " +
                               std::to_string(row.size()) + " characters long; it must be " +
                               std::to_string(width));
                for (int x = 1; x <= MapSide; ++x) {
                    int value = 0;
                    if (hex) {
                        int hi = HexDigit(row[2 * (x - 1)]), lo = HexDigit(row[2 * (x - 1) + 1]);
                        if (hi < 0 || lo < 0)
                            RaiseError(where(at) + ": column " + std::to_string(x) +
                                       ": not a two-digit hex number");
                        value = hi * 16 + lo;
                    } else {
                        auto it = legend.find(row[x - 1]);
                        if (it == legend.end())
                            RaiseError(where(at) + ": column " + std::to_string(x) +
                                       ": character '" + std::string(1, row[x - 1]) +
                                       "' is not in the legend");
                        value = PickVariant(map.Name, x, y, it->second);
                    }
                    layer[(x - 1) * MapSide + (y - 1)] = static_cast<uint8_t>(value);
                }
            }
            i += MapSide + 1;
            continue;
        }
        if (line.rfind("tile ", 0) == 0 || line.rfind("tile\t", 0) == 0) {
            std::string rest = Trim(std::string_view(line).substr(5));
            if (rest.size() < 3 || (rest[1] != ' ' && rest[1] != '\t'))
                RaiseError(where(i) +
                           ": write a legend entry as: tile <character> <number>[-<number>]");
            const char symbol = rest[0];
            if (static_cast<unsigned char>(symbol) < 33 || static_cast<unsigned char>(symbol) > 126)
                RaiseError(where(i) + ": a legend character must be printable ASCII");
            std::string numbers = Trim(std::string_view(rest).substr(2));
            TTileRange r;
            size_t dash = numbers.find('-');
            bool ok = dash == std::string::npos
                          ? ParseInt(numbers, r.First) && (r.Last = r.First, true)
                          : ParseInt(Trim(std::string_view(numbers).substr(0, dash)), r.First) &&
                                ParseInt(Trim(std::string_view(numbers).substr(dash + 1)), r.Last);
            if (!ok || r.First < 0 || r.Last > 255 || r.Last < r.First)
                RaiseError(where(i) + ": tile numbers lie in 0..255");
            legend[symbol] = r;
            ++i;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            RaiseError(where(i) + ": expected \"key = value\", \"tile\" or a section name");
        const std::string key = Trim(std::string_view(line).substr(0, eq));
        const std::string value = Trim(std::string_view(line).substr(eq + 1));
        if (key == "TextName") {
            if (!Utf8ToCp1250(value, map.TextName))
                RaiseError(where(i) + ": TextName holds a character that cp1250 cannot hold");
            if (map.TextName.empty() || map.TextName.size() > MapTextNameBytes)
                RaiseError(where(i) + ": TextName is " + std::to_string(map.TextName.size()) +
                           " bytes; the field holds 1 to 21");
            haveTextName = true;
        } else if (key == "info") {
            ParseHexBlock(value, map.Info, where(i) + ": info");
        } else if (key == "extra") {
            ParseHexBlock(value, map.Extra, where(i) + ": extra");
        } else {
            RaiseError(where(i) + ": unknown key '" + key + "'");
        }
        ++i;
    }
    if (!haveTextName) RaiseError(file + ": TextName missing");
    if (!haveTiles) RaiseError(file + ": the tiles section is missing");
    return map;
}

TMapSource ReadMapSource(const std::string& file) {
    return ParseMapSource(ReadTextFile(file, file), fs::path(file).stem().string(), file);
}

std::vector<TMapSource> ReadMapFolder(const std::string& folder) {
    return ReadSourceFolder<TMapSource>(folder, ".txt", ReadMapSource);
}

TMapRecordBytes EncodeMapRecord(const TMapSource& map) {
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
    for (int t : used)
        for (const auto& e : DefaultLegend)
            if (t >= e.Range.First && t <= e.Range.Last && !taken.count(e.Symbol)) {
                symbolOf[t] = e.Symbol;
                taken.insert(e.Symbol);
                break;
            }
    for (int t : used) {
        if (symbolOf.count(t)) continue;
        for (char c : SymbolPool)
            if (!taken.count(c)) {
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
    if (symbolOf.size() == used.size()) {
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
