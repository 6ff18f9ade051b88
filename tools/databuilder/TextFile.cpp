#include "tools/databuilder/TextFile.h"

#include <fstream>
#include <sstream>

#include "platform/Errors.h"

std::string ReadTextFile(const std::string& file, const std::string& where) {
    std::ifstream in(file, std::ios::binary);
    if (!in) RaiseError(where + ": cannot read " + file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
