// Small encoded pictures for tests and fuzz targets: a BMP, a PNG with transparency and an
// icon, each as its file's bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Types.h"

namespace carrelon::test {

inline std::vector<Byte> BytesOfHex(const std::string& Hex) {
    std::vector<Byte> bytes;
    for (std::size_t i = 0; i + 1 < Hex.size(); i += 2)
        bytes.push_back(static_cast<Byte>(std::stoi(Hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A 1 x 1 BMP of 24 bits: one red pixel.
inline const std::string& SampleBmpHex() {
    static const std::string hex =
        "424D3A000000000000003600000028000000010000000100000001001800000000000400000013"
        "0B0000130B000000000000000000000000FF00";
    return hex;
}

// A 2 x 2 PNG with an alpha channel.
inline const std::string& SamplePngHex() {
    static const std::string hex =
        "89504E470D0A1A0A0000000D494844520000000200000002080600000072B60D2400000015494441"
        "54789C63F8CFC0F01F081B1880340830000043D30879C9151C0F0000000049454E44AE426082";
    return hex;
}

// A 1 x 1 icon of 32 bits.
inline const std::string& SampleIcoHex() {
    static const std::string hex =
        "0000010001000101000001002000300000001600000028000000010000000200000001002000000000"
        "0000000000000000000000000000000000000000000000FFFF00000000";
    return hex;
}

}  // namespace carrelon::test
