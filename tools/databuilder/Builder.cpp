/*
 * Turns editable sources into one data file of the game, with the builder chosen by the output's
 * extension. The builders of menus, text tables and maps read a folder, refuse an empty one or
 * clashing names, and encode each item into a list that is saved; menus and tables first take a
 * language's texts and are checked for fit. ReadEdition also sets the code page used for
 * measuring, so it must run before those checks. Failures are raised as errors, while the warnings
 * of PO files gather in the report.
 */
#include "tools/databuilder/Builder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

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
#include "tools/databuilder/GameTextSource.h"
#include "tools/databuilder/MapSource.h"
#include "tools/databuilder/MenuSource.h"
#include "tools/databuilder/PictureSource.h"
#include "tools/databuilder/PoFile.h"
#include "tools/databuilder/PoTexts.h"
#include "tools/databuilder/SoundSource.h"
#include "tools/databuilder/SvgRaster.h"
#include "tools/databuilder/TextFile.h"
#include "tools/databuilder/TextFit.h"
#include "tools/databuilder/TextSource.h"

namespace fs = std::filesystem;

namespace {

// The name stored inside the file: the last extension is cut off and the rest put in capitals. The
// builders here pass the temporary path, so "data/com.dtx.part" gives "COM.DTX"; another temporary
// suffix could change the contents of the file.
std::string ResourceName(const std::string& output) {
    std::string name = fs::path(output).stem().string();
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // letters above 127 have where char is signed.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Two items whose names differ only in letter case would hide one another in the game.
template <class T> void CheckUniqueNames(const std::vector<T>& items, const std::string& source) {
    // Holds the names in lower case, so "Main" after "main" is refused. Names are in cp1250 and
    // become UTF-8 only for the message.
    std::set<std::string> seen;
    for (const auto& item : items)
        if (!seen.insert(AnsiLowerCase(item.Name)).second)
            RaiseError(source + ": two items named \"" + Cp1250ToUtf8(item.Name) +
                       "\" (names are compared without regard to letter case)");
}

// The English file is the stand-in of every other language, read from beside the language's.
constexpr const char* StandInLanguage = "en";

// A language's PO file with its stand-in, whose code page the texts are then measured in.
TPoFile ReadEdition(const std::string& file) {
    TPoFile po = TPoFile::Read(file);
    const fs::path standIn = fs::path(file).parent_path() / (std::string(StandInLanguage) + ".po");
    std::error_code ec;
    if (po.Language() != StandInLanguage && fs::is_regular_file(standIn, ec))
        po.UseStandIn(std::make_shared<const TPoFile>(TPoFile::Read(standIn.string())));
    // This setting stays in force after the return, so the edition read last decides how texts are
    // measured.
    UseTextCodePage(po.CodePage());
    return po;
}

// Call it after the texts have been taken from the PO file, because warnings that arise during the
// lookups would otherwise be missed.
void Report(const TPoFile& po, TBuildReport& report) {
    report.Warnings.insert(report.Warnings.end(), po.Warnings().begin(), po.Warnings().end());
}

void BuildMenus(const std::string& source, const std::string& output,
                const std::string& translation, TBuildReport& report) {
    auto menus = ReadMenuFolder(source);
    if (menus.empty()) RaiseError(source + ": no menu definitions (*.toml)");
    CheckUniqueNames(menus, source);
    TTextOrigins origins;
    std::map<std::string, std::string> programTexts;
    if (!translation.empty()) {
        TPoFile po = ReadEdition(translation);
        ApplyMenuTranslation(menus, po);
        Report(po, report);
        origins.Fallback = po.File() + " (" + po.Language() + ")";
        // Read again for the program's texts, whose warnings the program's own file gives.
        TPoFile program = ReadEdition(translation);
        programTexts = ReadProgramTexts(&program, origins);
    } else {
        // Without a translation the Czech program texts are the ones measured on the buttons.
        origins.Fallback = source;
        programTexts = ReadProgramTexts(nullptr, origins);
    }
    // All checks come before the first record is encoded, so a text that does not fit stops the
    // build before anything is saved.
    for (const auto& m : menus)
        CheckMenuFits(m);
    CheckButtonTextFits(menus, programTexts, origins);
    TMenuList list;
    for (const auto& m : menus) {
        TMenuCollectionItem* item = list.Items->Add();
        item->SetName(m.Name);
        // The size is kept apart from the bytes, so it must change together with what
        // EncodeMenuRecord returns.
        item->Menu->Size = static_cast<int32_t>(TMenuD::RecordSize);
        item->Menu->Data = EncodeMenuRecord(m.Def);
    }
    list.SaveToFile(output, ResourceName(output));
}

// Lines keep their order. A single text is stored as a table of one line.
void AddTable(TTextList& list, const std::string& name, const std::vector<std::string>& lines) {
    TTextCollectionItem* item = list.Items->Add();
    item->SetName(name);
    for (const auto& line : lines)
        item->Strings->AddLine(line);
}

void BuildTexts(const std::string& source, const std::string& output,
                const std::string& translation, TBuildReport& report) {
    auto tables = ReadTextFolder(source);
    if (tables.empty()) RaiseError(source + ": no text tables (*.txt)");
    CheckUniqueNames(tables, source);
    if (!translation.empty()) {
        TPoFile po = ReadEdition(translation);
        // Replaces the lines in place, so the fit check below measures the translated text and not
        // the source.
        ApplyTextTranslation(tables, po);
        Report(po, report);
    }
    TTextList list;
    for (const auto& t : tables) {
        CheckTableFits(t);
        AddTable(list, t.Name, t.Lines);
    }
    list.SaveToFile(output, ResourceName(output));
}

void BuildGameTexts(const std::string& source, const std::string& output, TBuildReport& report) {
    TPoFile po = ReadEdition(source);
    // The lookups work on the PO object itself, so its warnings are reported only after this call.
    const TGameTextSource texts = ReadGameTextSource(po);
    Report(po, report);
    TTextList list;
    // Each program text becomes a table of its own, named by its key; the item names below go into
    // one table per kind, a line for each row.
    for (const auto& [key, text] : texts.Texts)
        AddTable(list, key, {text});
    AddTable(list, WeaponNamesTable, texts.WeaponNames);
    AddTable(list, ArmorNamesTable, texts.ArmorNames);
    // The code page travels with the texts as a decimal number in a one-line table, 1250 as
    // "1250".
    AddTable(list, CodePageTable, {std::to_string(po.CodePage().Number())});
    list.SaveToFile(output, ResourceName(output));
}

void BuildMaps(const std::string& source, const std::string& output) {
    auto maps = ReadMapFolder(source);
    if (maps.empty()) RaiseError(source + ": no maps (*.txt)");
    CheckUniqueNames(maps, source);
    TMapList list;
    for (const auto& m : maps) {
        TMapCollectionItem* item = list.Items->Add();
        item->SetName(m.Name);
        // As with menus, size and bytes are set separately and must describe the same record.
        item->Map->Size = static_cast<int32_t>(TCMap::RecordSize);
        item->Map->Data = EncodeMapRecord(m);
    }
    list.SaveToFile(output, ResourceName(output));
}

} // namespace

TBuildReport BuildDataFile(const std::string& source, const std::string& output,
                           const std::string& translation) {
    const std::string ext = fs::path(output).extension().string();
    // Written beside the output and renamed over it, so a failed build never leaves half a file.
    const std::string temp = output + ".part";
    TBuildReport report;
    try {
        // The order of the branches matters: a .dtx from a .po source must be caught before the
        // general .dtx case, which expects a folder. A translation is used only for menus, text
        // tables and pictures; the other kinds do not read it.
        if (ext == ".dmn")
            BuildMenus(source, temp, translation, report);
        else if (ext == ".dtx" && fs::path(source).extension() == ".po")
            BuildGameTexts(source, temp, report);
        else if (ext == ".dtx")
            BuildTexts(source, temp, translation, report);
        else if (ext == ".dma")
            BuildMaps(source, temp);
        else if (ext == ".dgr" && translation.empty())
            WritePictureFile(temp, BuildPictureList(source));
        else if (ext == ".dgr") {
            TPoFile po = ReadEdition(translation);
            WritePictureFile(temp, BuildPictureList(source, &po));
            Report(po, report);
        } else if (ext == ".pot")
            WritePoTemplate(source, temp);
        else if (ext == ".tsv")
            report.Notes = WriteEditionTable(source, temp);
        else if (ext == ".dsn")
            WriteSoundFile(temp, BuildSoundList(source));
        else
            RaiseError(output + ": unknown kind of data file (expected .dmn .dtx .dma .dgr .dsn "
                                ".pot .tsv)");
    } catch (...) {
        // A failed removal is ignored, so that the caller gets the error that stopped the build.
        std::error_code ec;
        fs::remove(temp, ec);
        throw;
    }
    std::error_code ec;
    // Reached only when the builder has finished, so up to here an existing output is untouched.
    fs::rename(temp, output, ec);
    if (ec) RaiseError(output + ": cannot write: " + ec.message());
    return report;
}

void RenderSvgFile(const std::string& source, const std::string& output, int size) {
    // The picture is read, drawn and encoded before WriteWholeFile is entered, so a faulty SVG
    // leaves an existing output alone.
    WriteWholeFile(output,
                   EncodePng(RasterizeSvg(ReadTextFile(source, source), size, size, source)));
}
