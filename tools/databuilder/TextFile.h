// Reading source files whole, with errors that say which source asked for them.
#pragma once
#include <string>
#include <vector>

// "<where>: cannot read <file>" when the file is missing or unreadable.
std::string ReadTextFile(const std::string& file, const std::string& where);

// The files of a source folder with that extension (".txt"), sorted by name, so that a build
// does not depend on the order the file system lists them in.
std::vector<std::string> ListSourceFiles(const std::string& folder, const std::string& extension);

// Reads every source file of a folder with the reader given.
template <typename TSource, typename TReader>
std::vector<TSource> ReadSourceFolder(const std::string& folder, const std::string& extension,
                                      TReader read) {
    std::vector<TSource> sources;
    for (const auto& f : ListSourceFiles(folder, extension))
        sources.push_back(read(f));
    return sources;
}
