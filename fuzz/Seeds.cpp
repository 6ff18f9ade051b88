// Writes the seed corpus of the fuzz targets: <dir>/<target>/seed-<n>. The readers' seeds are
// made with the writers; with a built data folder, the loaders' seeds are taken from its files.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/Targets.h"
#include "fuzz/loaders/LoaderTargets.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR [DATA_DIR]\n");
        return 2;
    }
    auto seeds = FuzzSeeds();
    if (argc == 3) {
        auto loaders = LoaderFuzzSeeds(argv[2]);
        seeds.insert(seeds.end(), loaders.begin(), loaders.end());
    }
    int n = 0;
    for (const auto& [target, bytes] : seeds) {
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / target;
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / ("seed-" + std::to_string(n++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) return 1;
    }
    return 0;
}
