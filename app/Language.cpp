#include "app/Language.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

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
    const TCodePage* page = TextsCodePage(list);
    if (!page) {
        const std::vector<std::string> named = TableLines(list, CodePageTable);
        RaiseError(FileNameToCp1250(file) + ": its texts are in the code page \"" +
                   (named.empty() ? "" : named[0]) +
                   "\", which the game cannot read (it reads 1250, 1251 and 1252)");
    }
    return *page;
}

bool AllLetters(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

std::string Cased(std::string_view text, bool upper) {
    std::string out(text);
    for (char& c : out)
        c = upper ? static_cast<char>(c & ~0x20) : static_cast<char>(c | 0x20);
    return out;
}

// A locale's or browser's language tag as the data folder names its editions: "de_DE.UTF-8",
// "de-de" and "de_DE@euro" are {"de", "DE"}. Nothing for what names no language ("C", a path).
struct TLanguageTag {
    std::string Language;  // two or three letters, lower case
    std::string Territory; // two letters, upper case, or none
};
std::optional<TLanguageTag> ParseTag(std::string_view code) {
    code = code.substr(0, code.find('@'));
    code = code.substr(0, code.find('.'));
    const size_t split = code.find_first_of("_-");
    const std::string_view language = code.substr(0, split);
    const std::string_view territory =
        split == std::string_view::npos ? std::string_view{} : code.substr(split + 1);
    if (language.size() < 2 || language.size() > 3 || !AllLetters(language)) return std::nullopt;
    if (split != std::string_view::npos && (territory.size() != 2 || !AllLetters(territory)))
        return std::nullopt;
    return TLanguageTag{Cased(language, false), Cased(territory, true)};
}

std::string DataFolder() {
    return Locations::DataPath("data/");
}

bool HasFolder(const std::string& edition) {
    return Locations::IsFolder(DataFolder() + edition);
}

std::string EditionList() {
    std::string list;
    for (const std::string& edition : DataEditions())
        list += (list.empty() ? "" : ", ") + edition;
    return list;
}

// The C locale (and its UTF-8 variant) is the program's own: no language asked for.
bool IsCLocale(const std::string& locale) {
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

} // namespace

std::vector<std::string> DataEditions() {
    std::vector<std::string> editions;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        const std::optional<TLanguageTag> tag = ParseTag(name);
        // Only a folder named exactly as the build names an edition's.
        if (tag && entry.is_directory(ec) &&
            name == tag->Language + (tag->Territory.empty() ? "" : "_" + tag->Territory) &&
            name != CzechLanguage)
            editions.push_back(name);
    }
    std::sort(editions.begin(), editions.end());
    editions.insert(editions.begin(), CzechLanguage);
    return editions;
}

std::string EditionFor(const std::string& code) {
    const std::optional<TLanguageTag> tag = ParseTag(code);
    if (!tag) return {};
    if (tag->Language == CzechLanguage) return CzechLanguage;
    if (!tag->Territory.empty() && HasFolder(tag->Language + "_" + tag->Territory))
        return tag->Language + "_" + tag->Territory;
    return HasFolder(tag->Language) ? tag->Language : std::string();
}

std::string EditionFromEnvironment(const std::function<std::string(const char*)>& variable) {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale = variable(name); !locale.empty()) break;
    // As gettext does, LANGUAGE is not read under the C locale: the game plays as it always did.
    if (IsCLocale(locale)) return CzechLanguage;
    std::string asked = variable("LANGUAGE");
    asked += (asked.empty() ? "" : ":") + locale;
    for (size_t start = 0; start <= asked.size();) {
        const size_t end = std::min(asked.find(':', start), asked.size());
        if (std::string edition = EditionFor(asked.substr(start, end - start)); !edition.empty())
            return edition;
        start = end + 1;
    }
    return CzechLanguage;
}

std::string EditionFromEnvironment() {
    return EditionFromEnvironment([](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    });
}

std::string LanguageProblem(const std::string& code) {
    if (code.empty() || !EditionFor(code).empty()) return {};
    // Only a language's code, so that it cannot reach outside the data folder.
    if (!ParseTag(code))
        return "No language \"" + code +
               "\": the name is refused, a language is a code such as de or pt_BR; the editions "
               "are " +
               EditionList();
    return "No language \"" + code + "\": the data folder " + DataFolder() +
           " has no edition of it; the editions are " + EditionList();
}

void UseLanguage(const std::string& code) {
    UseCzechGameTexts();
    UseCatalogueItemNames();
    UseTextCodePage(CentralEuropeanCodePage());
    Locations::UseLanguageFolder("");
    if (const std::string problem = LanguageProblem(code); !problem.empty()) RaiseError(problem);
    const std::string edition = code.empty() ? CzechLanguage : EditionFor(code);
    if (edition == CzechLanguage) return;
    const std::string folder = DataFolder() + edition;
    // Its own texts and item names make the edition: without them the folder is refused (with
    // the file's message) rather than played half in Czech, and Czech stays.
    TTextList list;
    const std::string file = folder + "/" + ProgramTexts;
    list.LoadFromFile(file);
    const TCodePage& page = CodePageOf(list, file);
    Locations::UseLanguageFolder(edition);
    UseTextCodePage(page);
    UseGameTexts(list);
    UseItemNames(TableLines(list, WeaponNamesTable), TableLines(list, ArmorNamesTable));
}
