#include "app/Language.h"

#include <charconv>
#include <vector>

#include "data/GameTexts.h"
#include "data/TextList.h"
#include "ingame/Items.h"
#include "platform/core/CodePage.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Errors.h"
#include "platform/core/Locations.h"

namespace {

constexpr const char* ProgramTexts = "program.dtx";

std::vector<std::string> TableLines(const TTextList& list, const char* name) {
    std::vector<std::string> lines;
    const int32_t index = list.Items->IndexOf(name);
    if (index < 0) return lines;
    const TStr& table = *list.Items->Item(index)->Strings;
    for (int32_t i = 0; i < table.Count; ++i)
        lines.push_back(table.Line(i));
    return lines;
}

// The code page the file's texts are written in.
const TCodePage& CodePageOf(const TTextList& list, const std::string& file) {
    const std::vector<std::string> lines = TableLines(list, CodePageTable);
    if (lines.empty()) return CentralEuropeanCodePage();
    int number = 0;
    const auto [end, error] =
        std::from_chars(lines[0].data(), lines[0].data() + lines[0].size(), number);
    const TCodePage* page = error == std::errc{} && end == lines[0].data() + lines[0].size()
                                ? FindCodePage(number)
                                : nullptr;
    if (!page)
        RaiseError(FileNameToCp1250(file) + ": its texts are in the code page \"" + lines[0] +
                   "\", which the game cannot read (it reads 1250, 1251 and 1252)");
    return *page;
}

} // namespace

std::string LanguageProblem(const std::string& code) {
    if (code.empty() || code == CzechLanguage) return {};
    // One folder name, so that the code cannot reach outside the data folder.
    if (code.find_first_of("/\\.") != std::string::npos)
        return "No language \"" + code + "\": the name is refused, a language is one folder's name";
    const std::string folder = Locations::DataPath("data/") + code;
    if (!Locations::IsFolder(folder))
        return "No language \"" + code + "\": there is no folder " + folder;
    return {};
}

void UseLanguage(const std::string& code) {
    UseCzechGameTexts();
    UseCatalogueItemNames();
    UseTextCodePage(CentralEuropeanCodePage());
    Locations::UseLanguageFolder("");
    if (code.empty() || code == CzechLanguage) return;
    if (const std::string problem = LanguageProblem(code); !problem.empty()) RaiseError(problem);
    const std::string folder = Locations::DataPath("data/") + code;
    // Its own texts and item names make the edition: without them the folder is refused (with
    // the file's message) rather than played half in Czech, and Czech stays.
    TTextList list;
    const std::string file = folder + "/" + ProgramTexts;
    list.LoadFromFile(file);
    const TCodePage& page = CodePageOf(list, file);
    Locations::UseLanguageFolder(code);
    UseTextCodePage(page);
    UseGameTexts(list);
    UseItemNames(TableLines(list, WeaponNamesTable), TableLines(list, ArmorNamesTable));
}
