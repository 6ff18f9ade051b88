// Parameter substitution in picture sources: one SVG text gives many pictures.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// Replaces ${name}, ${-name}, ${rand a b} and ${pick a|b|c} in text. Values come from params;
// the random tokens draw from a generator seeded with seed, one draw per token in text order,
// so the same picture key always gives the same picture. Unknown names raise an error naming
// source.
std::string ExpandTemplate(const std::string& text,
                           const std::map<std::string, std::string>& params, uint32_t seed,
                           const std::string& source);
