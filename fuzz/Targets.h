// One fuzz input for each data reader. Malformed data may raise EGameError; anything else is a
// fault, and a broken invariant throws std::logic_error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TFuzzTarget = void (*)(const uint8_t* data, size_t size);

void FuzzMenuList(const uint8_t* data, size_t size);
void FuzzTextList(const uint8_t* data, size_t size);
void FuzzMapList(const uint8_t* data, size_t size);
void FuzzTextPayload(const uint8_t* data, size_t size);
void FuzzMapPayload(const uint8_t* data, size_t size);
void FuzzRecording(const uint8_t* data, size_t size);

// Runs the target; the data errors of a reader are expected outcomes.
void RunFuzzInput(TFuzzTarget target, const uint8_t* data, size_t size);

// The targets by name: "menu_list", "text_list", "map_list", "text_payload", "map_payload",
// "recording".
// Corpus and regression files are named "<target>-<anything>".
TFuzzTarget FuzzTargetByName(std::string_view name);

// Small valid inputs made with the writers: (target name, bytes).
std::vector<std::pair<std::string, std::vector<uint8_t>>> FuzzSeeds();
