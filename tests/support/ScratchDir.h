// Scratch folders of the tests and benchmarks: made fresh, removed with the object.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// A new, empty folder under the system's temporary folder, unique even when several test
// programs run at once; removed with everything in it (even when a test made it read-only).
class TScratchDir {
public:
    explicit TScratchDir(const std::string& prefix = "game-test") {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch folder " + name);
        Path = name;
    }
    ~TScratchDir() {
        std::error_code ec;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(Path, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    std::string File(const std::string& name) const { return (Path / name).string(); }
    std::string Name() const { return Path.string(); }

    std::filesystem::path Path;
};

// A file's bytes as text (empty when it cannot be read), to compare what a test wrote or kept.
inline std::string ReadFileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game reads data/ from the working folder: this makes a folder the working one for the
// life of the object and then goes back.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const std::filesystem::path& folder)
        : FOld(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~TWorkingFolder() {
        std::error_code ec;
        std::filesystem::current_path(FOld, ec);
    }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    std::filesystem::path FOld;
};
