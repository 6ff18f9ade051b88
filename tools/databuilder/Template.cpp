/*
 * Expands the ${...} tokens of a picture source in a single pass from left to right, copying the
 * text between them unchanged. ExpandTemplate tries rand and pick first, then takes the token as a
 * param's name; inserted values are not scanned again. Each call has its own TDraw, so a result
 * depends only on its arguments.
 */
#include "tools/databuilder/Template.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/core/Errors.h"

namespace {

// A small linear congruential generator; the builder needs repeatable, not strong, numbers.
class TDraw {
public:
    explicit TDraw(uint32_t seed) : FState(seed * 2654435761u + 12345u) {}
    uint32_t Next() {
        FState = FState * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps, so the lowest 8 are dropped,
        // leaving 0 to 16777215. Changing any constant here changes the pictures that use random
        // tokens.
        return FState >> 8;
    }

private:
    uint32_t FState;
};

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The whole text must be a number: "12px" and "" fail. The decimal mark is a point in any locale,
// as SVG needs.
bool ParseNumber(const std::string& text, double& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Six significant digits, so a third gives "0.333333"; that always fits the buffer.
std::string FormatNumber(double value) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    (void)ec;
    return std::string(buf, p);
}

// Keeps empty parts and returns at least one, so pick never divides by zero.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(
            Trim(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

} // namespace

std::string ExpandTemplate(const std::string& text,
                           const std::map<std::string, std::string>& params, uint32_t seed,
                           const std::string& source) {
    TDraw draw(seed);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t at = text.find("${", pos);
        if (at == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, at - pos);
        size_t end = text.find('}', at);
        if (end == std::string::npos)
            RaiseError(source + ": unterminated ${ in the picture source");
        std::string token = Trim(text.substr(at + 2, end - at - 2));
        pos = end + 1;

        if (token.rfind("rand ", 0) == 0) {
            auto parts = Split(Trim(token.substr(5)), ' ');
            double lo = 0, hi = 0;
            if (parts.size() != 2 || !ParseNumber(parts[0], lo) || !ParseNumber(parts[1], hi))
                RaiseError(source + ": ${" + token + "} needs two numbers");
            // Whole bounds give a whole number, both ends included: for ${rand 2 5} the span is 4,
            // and a draw of 10 gives 2 + 10 % 4 = 4. Reversed bounds take the fractional branch.
            bool whole = std::trunc(lo) == lo && std::trunc(hi) == hi && hi >= lo;
            if (whole) {
                auto span = static_cast<uint32_t>(hi - lo + 1);
                out +=
                    std::to_string(static_cast<long>(lo) + static_cast<long>(draw.Next() % span));
            } else {
                // From 0 to 1 inclusive, in steps of 0.00001.
                double unit = static_cast<double>(draw.Next() % 100001u) / 100000.0;
                out += FormatNumber(lo + (hi - lo) * unit);
            }
            continue;
        }
        if (token.rfind("pick ", 0) == 0) {
            auto choices = Split(token.substr(5), '|');
            out += choices[draw.Next() % choices.size()];
            continue;
        }
        bool negate = !token.empty() && token[0] == '-';
        std::string name = negate ? Trim(token.substr(1)) : token;
        auto it = params.find(name);
        if (it == params.end()) RaiseError(source + ": no value for ${" + name + "}");
        if (!negate) {
            out += it->second;
            continue;
        }
        // Only a negated value must be a number; "3.5" becomes "-3.5", and "-4" becomes "4".
        double value = 0;
        if (!ParseNumber(it->second, value))
            RaiseError(source + ": ${-" + name + "} needs a number, not \"" + it->second + "\"");
        out += FormatNumber(-value);
    }
    return out;
}
