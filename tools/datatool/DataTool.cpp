/*
 * Shows, extracts and builds the game's data files from a command line. RunDataTool checks the
 * command and its argument count, then hands over to a function that picks the reader by the
 * file's extension; building is left to the builder that databuilder also uses. Names are cp1250
 * inside the files and UTF-8 on the command line and in the output, so they are converted on the
 * way in and out. Menu and table texts may be in another code page, which is taken from
 * program.dtx in the same folder. Failures below travel as exceptions and become a message and an
 * exit status in RunDataTool.
 */
#include "tools/datatool/DataTool.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>

#include "data/GameTexts.h"
#include "data/MapList.h"
#include "data/MenuList.h"
#include "data/TextList.h"
#include "platform/PictureFile.h"
#include "platform/Sound.h"
#include "platform/core/ByteStream.h"
#include "platform/core/CodePage.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "tools/databuilder/Builder.h"
#include "tools/databuilder/MapSource.h"
#include "tools/databuilder/MenuSource.h"
#include "tools/databuilder/TextFit.h"
#include "tools/databuilder/TextSource.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage = "usage: datatool list FILE\n"
                              "       datatool dump FILE NAME\n"
                              "       datatool export FILE.dgr NAME|#INDEX OUT.png\n"
                              "       datatool build SOURCE OUTPUT [TRANSLATION]\n";

// The game's font beside the tool, which the builder measures the texts drawn in it with.
constexpr const char* GameFontFile = "data/Font.ttf";

// Lower case lets "MENU.DMN" match ".dmn". The lambda takes an unsigned char because tolower is
// undefined for negative values, which a plain char may hold.
std::string Extension(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// For names, which are cp1250 in every edition; captions and table lines go through the page from
// TextPageOf instead.
std::string Show(const std::string& cp1250) {
    return Cp1250ToUtf8(cp1250);
}

// The code page of the texts in a data file: that of the edition whose folder holds it (its
// program.dtx names it), else the game's own.
const TCodePage& TextPageOf(const std::string& file) {
    const fs::path program = fs::path(file).parent_path() / "program.dtx";
    std::error_code ec;
    // With the error code overload a missing program.dtx, or one that cannot be queried, does not
    // throw but selects the default page.
    if (!fs::is_regular_file(program, ec)) return CentralEuropeanCodePage();
    TTextList list;
    list.LoadFromFile(program.string());
    const TCodePage* page = TextsCodePage(list);
    if (!page) RaiseError(program.string() + ": its texts are in a code page the game cannot read");
    return *page;
}

// Width and height of an encoded picture, or 0 x 0 when its data cannot be decoded.
TRgbaImage Decode(const TPictureRecord& r) {
    // Each encoding other than Jpeg is handed to the PNG decoder.
    return r.Encoding == TPictureEncoding::Jpeg ? DecodeJpeg(r.Data) : DecodePng(r.Data);
}

// Duration of a PCM WAVE in milliseconds, or -1 if its header cannot be read.
long WaveMilliseconds(const std::vector<uint8_t>& w) {
    auto u32 = [&](size_t at) { return LittleEndian32(w.data() + at); };
    if (w.size() < 12 || std::memcmp(w.data(), "RIFF", 4) != 0 ||
        std::memcmp(w.data() + 8, "WAVE", 4) != 0)
        return -1;
    uint32_t byteRate = 0;
    // Walks the chunks after the 12-byte RIFF header; each has a 4-byte tag, a 4-byte size and
    // then its data. The "fmt " chunk must come before "data", otherwise the byte rate is still 0
    // and the result is -1.
    for (size_t at = 12; at + 8 <= w.size();) {
        const uint32_t size = u32(at + 4);
        if (std::memcmp(w.data() + at, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= w.size())
            byteRate = u32(at + 8 + 8);
        // The length is the size the chunk states, over the byte rate: 88200 bytes at 176400 bytes
        // a second give 500 ms. The product is taken in 64 bits, as in 32 it would overflow from
        // about 4.3 million bytes on.
        if (std::memcmp(w.data() + at, "data", 4) == 0)
            return byteRate ? static_cast<long>(uint64_t{size} * 1000 / byteRate) : -1;
        // Stops at a chunk that claims more bytes than are left, so that at never moves beyond the
        // data. The subtraction cannot wrap, because the loop condition keeps at + 8 within the
        // size.
        if (size > w.size() - at - 8) break;
        // Chunks start at even offsets, so an odd size is followed by a padding byte: size 5 moves
        // on by 14.
        at += 8 + size + (size & 1);
    }
    return -1;
}

// One row per item, numbered from 0. The column widths are minimums: a longer name is not cut but
// pushes the rest of its row to the right.
void ListFile(const std::string& file, std::ostream& out) {
    const std::string ext = Extension(file);
    if (ext == ".dmn") {
        TMenuList list;
        list.LoadFromFile(file);
        const TCodePage& page = TextPageOf(file);
        out << "#   name                 buttons  caption\n";
        for (int32_t i = 0; i < list.Items->Count(); ++i) {
            const auto* item = list.Items->Item(i);
            TMenuDef def = DecodeMenuRecord(item->Menu->Data);
            out << std::left << std::setw(4) << i << std::setw(21) << Show(item->Name()) << " "
                << std::setw(8) << def.ButtonCount << " " << page.ToUtf8(def.MenuCap) << "\n";
        }
    } else if (ext == ".dtx") {
        TTextList list;
        list.LoadFromFile(file);
        out << "#   name                 lines\n";
        for (int32_t i = 0; i < list.Items->Count(); ++i) {
            const auto* item = list.Items->Item(i);
            out << std::left << std::setw(4) << i << std::setw(21) << Show(item->Name()) << " "
                << item->Strings->Count << "\n";
        }
    } else if (ext == ".dma") {
        TMapList list;
        list.LoadFromFile(file);
        out << "#   name                 size   text\n";
        for (int32_t i = 0; i < list.Items->Count(); ++i) {
            const auto* item = list.Items->Item(i);
            TMapSource map = DecodeMapRecord(item->Map->Data, item->Name());
            out << std::left << std::setw(4) << i << std::setw(21) << Show(item->Name()) << " "
                << std::setw(6) << item->Map->Size << " " << Show(map.TextName) << "\n";
        }
    } else if (ext == ".dgr") {
        auto pictures = ReadPictureFile(file);
        out << "#   name                 size       pattern    count  transparent  encoding  "
               "bytes\n";
        for (size_t i = 0; i < pictures.size(); ++i) {
            const TPictureRecord& r = pictures[i];
            TRgbaImage image = Decode(r);
            // A pattern size of 0 or less means that the whole picture is one pattern. Only whole
            // patterns count: 100x64 with 32x32 patterns gives 3 * 2 = 6. The test for zero avoids
            // a division by zero when the picture could not be decoded.
            const int pw = r.PatternWidth > 0 ? r.PatternWidth : image.Width;
            const int ph = r.PatternHeight > 0 ? r.PatternHeight : image.Height;
            const int count = pw > 0 && ph > 0 ? (image.Width / pw) * (image.Height / ph) : 0;
            // Width and height are joined into one string first, because setw pads only the next
            // item written.
            out << std::left << std::setw(4) << i << std::setw(21) << Show(r.Name) << " "
                << std::setw(10)
                << (std::to_string(image.Width) + "x" + std::to_string(image.Height)) << " "
                << std::setw(10) << (std::to_string(pw) + "x" + std::to_string(ph)) << " "
                << std::setw(6) << count << " " << std::setw(12) << (r.Transparent ? "yes" : "no")
                << " " << std::setw(9) << (r.Encoding == TPictureEncoding::Jpeg ? "jpeg" : "png")
                << " " << r.Data.size() << "\n";
        }
    } else if (ext == ".dsn") {
        auto sounds = ReadSoundFile(file);
        out << "#   name                 bytes    ms\n";
        for (size_t i = 0; i < sounds.size(); ++i) {
            const long ms = WaveMilliseconds(sounds[i].Wave);
            out << std::left << std::setw(4) << i << std::setw(21) << Show(sounds[i].Name) << " "
                << std::setw(8) << sounds[i].Wave.size() << " "
                << (ms < 0 ? "?" : std::to_string(ms)) << "\n";
        }
    } else {
        RaiseError(file + ": unknown kind of data file (expected .dmn .dtx .dma .dgr .dsn)");
    }
}

// Raises an error instead of searching for an altered name, which could find the wrong item.
std::string ToCp1250Name(const std::string& name) {
    std::string converted;
    if (!Utf8ToCp1250(name, converted))
        RaiseError("\"" + name + "\" holds a character that cp1250 cannot hold");
    return converted;
}

// Works for the menu, text and map lists alike. The item returned still belongs to the list, so
// the list must outlive its use.
template <class TList>
auto FindItem(TList& list, const std::string& file, const std::string& name) {
    const int32_t at = list.Items->IndexOf(ToCp1250Name(name));
    if (at < 0) RaiseError(file + ": no item named \"" + name + "\"");
    return list.Items->Item(at);
}

void DumpItem(const std::string& file, const std::string& name, std::ostream& out) {
    const std::string ext = Extension(file);
    if (ext == ".dmn") {
        TMenuList list;
        list.LoadFromFile(file);
        out << "# Menu definition " << name << "\n"
            << FormatMenuSource(DecodeMenuRecord(FindItem(list, file, name)->Menu->Data),
                                TextPageOf(file));
    } else if (ext == ".dtx") {
        TTextList list;
        list.LoadFromFile(file);
        // Refers into the local list, which therefore has to stay alive until the lines are
        // copied.
        const TStr& table = *FindItem(list, file, name)->Strings;
        std::vector<std::string> lines;
        lines.reserve(static_cast<size_t>(table.Count));
        for (int32_t i = 0; i < table.Count; ++i)
            lines.push_back(table.Line(i));
        // Written without a heading, unlike a menu: ParseTextSource knows no comments and would
        // read one as a line of the table.
        out << FormatTextSource(lines, TextPageOf(file));
    } else if (ext == ".dma") {
        TMapList list;
        list.LoadFromFile(file);
        const auto* item = FindItem(list, file, name);
        out << FormatMapSource(DecodeMapRecord(item->Map->Data, item->Name()));
    } else {
        RaiseError(file + ": dump takes a .dmn, .dtx or .dma file (export shows pictures)");
    }
}

void ExportPicture(const std::string& file, const std::string& name, const std::string& output) {
    if (Extension(file) != ".dgr") RaiseError(file + ": export takes a picture list (.dgr)");
    auto pictures = ReadPictureFile(file);
    // Points into pictures, which must not change or go away before the export is done.
    const TPictureRecord* found = nullptr;
    // A leading # always means an index, counted from 0 as in the first column of the list
    // command. It reaches pictures whose names are empty or shared.
    if (!name.empty() && name[0] == '#') {
        size_t index = 0;
        try {
            index = std::stoul(name.substr(1));
        } catch (const std::exception&) {
            RaiseError("\"" + name + "\": write #N with a number N");
        }
        if (index >= pictures.size())
            RaiseError(file + ": no picture #" + std::to_string(index) + " (the list holds " +
                       std::to_string(pictures.size()) + ")");
        found = &pictures[index];
    } else {
        const std::string wanted = ToCp1250Name(name);
        // The loop runs on after a match, so among pictures of the same name the last one is
        // taken.
        for (const auto& r : pictures)
            if (AnsiSameText(r.Name, wanted)) found = &r;
        if (!found) RaiseError(file + ": no picture named \"" + name + "\"");
    }
    TRgbaImage image = Decode(*found);
    if (found->Transparent) {
        // The colour key becomes real transparency, so viewers show what the game draws.
        const TColor key = found->TransparentColor;
        // Steps through whole RGBA pixels and clears alpha only where red, green and blue all
        // equal the key; a colour one step off stays opaque.
        for (size_t i = 0; i + 3 < image.Rgba.size(); i += 4)
            if (image.Rgba[i] == GetRValue(key) && image.Rgba[i + 1] == GetGValue(key) &&
                image.Rgba[i + 2] == GetBValue(key))
                image.Rgba[i + 3] = 0;
    }
    const auto png = EncodePng(image);
    // Binary mode keeps the bytes as they are on Windows, where text mode would expand line feeds.
    // If the file could not be opened the write fails too, so the one check below covers both.
    std::ofstream f(output, std::ios::binary);
    if (!f.write(reinterpret_cast<const char*>(png.data()),
                 static_cast<std::streamsize>(png.size())))
        RaiseError(output + ": cannot write");
}

} // namespace

// Returns 0 on success, 1 when the work failed and 2 for a wrong command line.
int RunDataTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string command = args.empty() ? "" : args[0];
    const size_t n = args.size();
    // The counts include the command itself. Every accepted form has at least two arguments, so
    // args[1] exists in the branches and in the handler below.
    const bool ok = (command == "list" && n == 2) || (command == "dump" && n == 3) ||
                    (command == "export" && n == 4) || (command == "build" && (n == 3 || n == 4));
    if (!ok) {
        err << Usage;
        return 2;
    }
    try {
        if (command == "list")
            ListFile(args[1], out);
        else if (command == "dump")
            DumpItem(args[1], args[2], out);
        else if (command == "export")
            ExportPicture(args[1], args[2], args[3]);
        else {
            // The path is relative to the working directory. Without the file no font is
            // registered, and building fails only if a check needs that face.
            if (fs::exists(GameFontFile)) UseGameFontFile(GameFontFile);
            BuildDataFile(args[1], args[2], n == 4 ? args[3] : "");
        }
    } catch (const std::bad_alloc&) {
        err << "datatool: " << args[1] << ": out of memory (a damaged file?)\n";
        return 1;
    } catch (const std::exception& e) {
        err << "datatool: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
