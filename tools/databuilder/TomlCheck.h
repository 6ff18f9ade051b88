// Strict reading of TOML sources: every key known, every value of its type, errors that name
// the file and the field.
#pragma once
#include <toml++/toml.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Parses a file; a syntax error names the file, line and column.
toml::table ParseTomlFile(const std::string& fileName);

// Raises "<where>: unknown key 'k'" for a key that is not in allowed.
void CheckKeys(const toml::table& table, std::initializer_list<std::string_view> allowed,
               const std::string& where);

std::optional<int64_t> GetInt(const toml::table& table, std::string_view key,
                              const std::string& where);
std::optional<std::string> GetString(const toml::table& table, std::string_view key,
                                     const std::string& where);
std::optional<bool> GetBool(const toml::table& table, std::string_view key,
                            const std::string& where);
std::optional<double> GetNumber(const toml::table& table, std::string_view key,
                                const std::string& where);
