// datatool: lists, dumps, exports and builds the game's data files (see DataTool.h).
#include <iostream>

#include "tools/datatool/DataTool.h"

int main(int argc, char** argv) {
    return RunDataTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
