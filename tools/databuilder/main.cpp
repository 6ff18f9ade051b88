// databuilder SOURCE OUTPUT: builds one data file of the game from its readable source.
#include <cstdio>
#include <exception>

#include "tools/databuilder/Builder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: databuilder SOURCE OUTPUT\n"
                             "  OUTPUT .dmn .dtx .dma: SOURCE is a folder of menus, texts or maps\n"
                             "  OUTPUT .dgr .dsn: SOURCE is a picture or sound manifest (.toml)\n");
        return 2;
    }
    try {
        BuildDataFile(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "databuilder: %s\n", e.what());
        return 1;
    }
    return 0;
}
