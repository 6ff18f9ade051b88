// databuilder [--font FILE] SOURCE OUTPUT [TRANSLATION]: builds one data file of the game from
// its readable source, in a language when a translation of the source is given.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "tools/databuilder/Builder.h"
#include "tools/databuilder/TextFit.h"

namespace {
// Returns 2, so that a caller can tell a wrong command line from a build that failed, which
// returns 1.
int Usage() {
    std::fprintf(stderr, "usage: databuilder [--font FILE] SOURCE OUTPUT [TRANSLATION]\n"
                         "  OUTPUT .dmn .dtx .dma: SOURCE is a folder of menus, texts or maps\n"
                         "  OUTPUT .dtx: SOURCE may be a language's PO file (its program texts)\n"
                         "  OUTPUT .pot: SOURCE is the content folder, the template its texts\n"
                         "  OUTPUT .tsv: SOURCE is the content folder, the table its editions\n"
                         "  OUTPUT .dgr .dsn: SOURCE is a picture or sound manifest (.toml)\n"
                         "  OUTPUT .png: SOURCE is an SVG picture, the third argument its size\n"
                         "  TRANSLATION: a language's PO file (content/po/LANG.po)\n"
                         "  --font: the game's font file, to measure the texts drawn in it\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    int first = 1;
    const char* font = nullptr;
    // A lone --font without a file fails the argc test, is then counted as the only argument and
    // ends in the usage text.
    if (argc > 2 && std::strcmp(argv[1], "--font") == 0) {
        font = argv[2];
        first = 3;
    }
    const int args = argc - first;
    if (args != 2 && args != 3) return Usage();
    try {
        // Stands before the build, whose text checks need the font, and inside the try, so a font
        // error is reported like the others.
        if (font) UseGameFontFile(font);
        const std::string output = argv[first + 1];
        // The length test comes first because size() - 4 would wrap around for a shorter name. The
        // comparison is case sensitive: "a.PNG" goes to BuildDataFile. The picture size is passed
        // as 0 when no third argument is given.
        if (output.size() > 4 && output.compare(output.size() - 4, 4, ".png") == 0)
            RenderSvgFile(argv[first], output, args == 3 ? std::atoi(argv[first + 2]) : 0);
        else {
            const TBuildReport report =
                BuildDataFile(argv[first], output, args == 3 ? argv[first + 2] : "");
            // Warnings go to stderr and notes to stdout; neither changes the exit status, which
            // stays 0.
            for (const std::string& warning : report.Warnings)
                std::fprintf(stderr, "databuilder: warning: %s\n", warning.c_str());
            for (const std::string& note : report.Notes)
                std::printf("%s\n", note.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "databuilder: %s\n", e.what());
        return 1;
    }
    return 0;
}
