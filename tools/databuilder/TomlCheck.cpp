/*
 * Reads TOML so that a mistake in a source raises an error saying where it is. The getters share
 * one pattern: an absent key gives nullopt and a value of the wrong type raises, so a caller can
 * tell a missing field from a bad one and choose its own default.
 */
#include "tools/databuilder/TomlCheck.h"

#include <sstream>

#include "platform/core/Errors.h"

toml::table ParseTomlFile(const std::string& fileName) {
    try {
        return toml::parse_file(fileName);
    } catch (const toml::parse_error& e) {
        std::ostringstream s;
        s << fileName;
        // The position is added only when the parser gives one; otherwise the description follows
        // the file name directly.
        if (e.source().begin) s << ":" << e.source().begin.line << ":" << e.source().begin.column;
        s << ": " << e.description();
        RaiseError(s.str());
    }
}

void CheckKeys(const toml::table& table, std::initializer_list<std::string_view> allowed,
               const std::string& where) {
    // Looks at this table's own keys only; a nested table needs its own call.
    for (const auto& [key, value] : table) {
        bool known = false;
        for (std::string_view a : allowed)
            known = known || key.str() == a;
        if (!known) RaiseError(where + ": unknown key '" + std::string(key.str()) + "'");
    }
}

std::optional<int64_t> GetInt(const toml::table& table, std::string_view key,
                              const std::string& where) {
    const toml::node* node = table.get(key);
    if (!node) return std::nullopt;
    // value_exact converts nothing, so 3.0 is refused here although it is whole.
    if (auto v = node->value_exact<int64_t>()) return *v;
    RaiseError(where + ": " + std::string(key) + " must be a whole number");
}

std::optional<std::string> GetString(const toml::table& table, std::string_view key,
                                     const std::string& where) {
    const toml::node* node = table.get(key);
    if (!node) return std::nullopt;
    if (auto v = node->value_exact<std::string>()) return *v;
    RaiseError(where + ": " + std::string(key) + " must be a string");
}

std::optional<bool> GetBool(const toml::table& table, std::string_view key,
                            const std::string& where) {
    const toml::node* node = table.get(key);
    if (!node) return std::nullopt;
    if (auto v = node->value_exact<bool>()) return *v;
    RaiseError(where + ": " + std::string(key) + " must be true or false");
}

std::optional<double> GetNumber(const toml::table& table, std::string_view key,
                                const std::string& where) {
    const toml::node* node = table.get(key);
    if (!node) return std::nullopt;
    // Unlike value_exact, value converts, so a whole number such as 2 is accepted and read as 2.0.
    if (auto v = node->value<double>()) return *v;
    RaiseError(where + ": " + std::string(key) + " must be a number");
}
