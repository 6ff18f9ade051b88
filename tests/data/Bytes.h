// Hand-made container files for the tests: a little-endian byte builder with the file's pieces.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/Stream.h"

struct TBytes {
    std::vector<uint8_t> B;

    TBytes& U8(uint8_t v) {
        B.push_back(v);
        return *this;
    }
    TBytes& I16(int16_t v) {
        U8(static_cast<uint8_t>(v));
        return U8(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    TBytes& I32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    TBytes& Raw(std::string_view s) {
        B.insert(B.end(), s.begin(), s.end());
        return *this;
    }
    TBytes& Raw(const std::vector<uint8_t>& v) {
        B.insert(B.end(), v.begin(), v.end());
        return *this;
    }
    TBytes& Str(std::string_view s) { return U8(static_cast<uint8_t>(s.size())).Raw(s); }

    // Resource header, signature, root class and empty name, and "List" opening a collection.
    TBytes& Begin(std::string_view rootClass, std::string_view resName = "LIST") {
        U8(0xFF).I16(10).Raw(resName).U8(0).I16(0x1030).I32(0);
        return Raw("TPF0").Str(rootClass).Str("").Str("List").U8(14);
    }
    // The collection's end, the root's property list end and its (empty) child list end.
    TBytes& End() { return U8(0).U8(0).U8(0); }

    TBytes& Prop(std::string_view name) { return Str(name); }
    TBytes& Name(std::string_view name) { return Prop("Name").U8(6).Str(name); }
    TBytes& Int8(std::string_view name, int8_t v) {
        return Prop(name).U8(2).U8(static_cast<uint8_t>(v));
    }
    TBytes& Binary(std::string_view name, const std::vector<uint8_t>& data) {
        return Prop(name).U8(10).I32(static_cast<int32_t>(data.size())).Raw(data);
    }

    TMemoryStream Stream() const { return TMemoryStream(B); }
};
