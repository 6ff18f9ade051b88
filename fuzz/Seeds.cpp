// Writes the seed corpus of the fuzz targets, made with the writers: <dir>/<target>/seed-<n>.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/Targets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    int n = 0;
    for (const auto& [target, bytes] : FuzzSeeds()) {
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / target;
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / ("seed-" + std::to_string(n++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) return 1;
    }
    return 0;
}
