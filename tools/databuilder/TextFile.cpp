/*
 * Reads files whole as raw bytes and lists a folder's files of one extension in sorted order.
 */
#include "tools/databuilder/TextFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Errors.h"

std::string ReadTextFile(const std::string& file, const std::string& where) {
    // Binary mode leaves line ends as they are, so a CR reaches the caller.
    std::ifstream in(file, std::ios::binary);
    if (!in) RaiseError(where + ": cannot read " + file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> ListSourceFiles(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    std::error_code ec;
    // With ec given, a folder that cannot be opened skips the loop and is reported after it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path().string());
    if (ec) RaiseError(folder + ": cannot read the folder");
    std::sort(files.begin(), files.end());
    return files;
}
