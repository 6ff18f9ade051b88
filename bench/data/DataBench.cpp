// Loading a list file of 1,000 items and finding items by name.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "data/MenuList.h"
#include "data/TextList.h"
#include "tests/support/ScratchDir.h"

namespace {
// Running total for the whole process, raised by the replaced operator new and never lowered.
// BM_Find100k therefore works with the difference between two readings, not with the value itself.
std::atomic<long> Allocations{0};
}

// The replaced operators pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations, to show that a lookup allocates nothing beyond the lower-cased copy.
void* operator new(size_t size) {
    // Relaxed order is enough, since only the count matters and no other data is published through
    // it.
    Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for exhausted memory here, while operator new
    // must give a valid pointer even for size 0; hence at least one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int ItemCount = 1000;

std::vector<std::string> Names() {
    std::vector<std::string> names;
    names.reserve(ItemCount);
    for (int i = 0; i < ItemCount; ++i)
        names.push_back("item" + std::to_string(i));
    return names;
}

// The list files, in a folder of their own for the life of the process.
const TScratchDir& BenchFolder() {
    static const TScratchDir folder("game-data-bench");
    return folder;
}

// Fills a fresh list, saves it in the bench folder and returns the path; the file stays there
// until the calling benchmark removes it after its loop.
template <class TList> std::string WriteFile(const char* file, void (*fill)(TList&)) {
    TList list;
    fill(list);
    std::string path = BenchFolder().File(file);
    list.SaveToFile(path, "BENCH");
    return path;
}

void FillMenus(TMenuList& list) {
    for (const std::string& name : Names())
        list.Items->Add()->SetName(name);
}

void FillTexts(TTextList& list) {
    for (const std::string& name : Names()) {
        auto* item = list.Items->Add();
        item->SetName(name);
        // Five lines for each item, so one load reads 5,000 text lines besides the 1,000 names.
        for (int l = 0; l < 5; ++l)
            item->Strings->AddLine("Line of a briefing text " + std::to_string(l));
    }
}

void BM_LoadMenuList(benchmark::State& state) {
    const std::string path = WriteFile<TMenuList>("bench_menus.dmn", FillMenus);
    // One list serves all iterations, so from the second on LoadFromFile is called on a list that
    // has already been loaded.
    TMenuList list;
    for (auto _ : state) {
        list.LoadFromFile(path);
        benchmark::DoNotOptimize(list.Items->Count());
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadMenuList)->Unit(benchmark::kMillisecond);

void BM_LoadTextList(benchmark::State& state) {
    const std::string path = WriteFile<TTextList>("bench_texts.dtx", FillTexts);
    TTextList list;
    for (auto _ : state) {
        list.LoadFromFile(path);
        benchmark::DoNotOptimize(list.Items->Count());
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadTextList)->Unit(benchmark::kMillisecond);

// 100,000 lookups by name, in another letter case, over a list of 1,000 items.
void BM_Find100k(benchmark::State& state) {
    TMenuList list;
    FillMenus(list);
    // The keys are made before the timed loop, so that neither their cost nor their allocations
    // count towards the lookups. "item7" becomes "ITEM7"; digits stay as they are.
    std::vector<std::string> keys;
    for (const std::string& name : Names()) {
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        keys.push_back(upper);
    }
    long allocations = 0;
    for (auto _ : state) {
        const long before = Allocations.load();
        // The index wraps at ItemCount, so each of the 1,000 keys is looked up 100 times per
        // iteration.
        for (int i = 0; i < 100000; ++i)
            benchmark::DoNotOptimize(list.Items->Find(keys[static_cast<size_t>(i % ItemCount)]));
        allocations += Allocations.load() - before;
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    // The mean over all lookups: 100,000 allocations in every iteration would show as 1. Dividing
    // as double keeps fractions below one visible.
    state.counters["allocs/lookup"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * 100000);
}
BENCHMARK(BM_Find100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
