// Indexed 16-colour PNG files: the board's screenshots and page pictures, the web console's
// screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

// How the picture data is deflated: a zlib level and strategy.
struct PngDeflate {
  int level;
  int strategy;
};
// Chosen by measurement on rendered pages (bench/bench_png.cpp, figures in the README).
inline constexpr PngDeflate kPngDeflate = {3, 0};

// The whole PNG file of width x height colour indices (row after row) with the 16 colours
// rgb (0xRRGGBB), bit depth 4, in *file. Safe to call from several threads at once. False for
// an empty or oversized picture or when deflate fails.
bool EncodeIndexedPng(int width, int height, const uint8_t* indices, const uint32_t rgb[16],
                      std::vector<uint8_t>* file, const PngDeflate& how = kPngDeflate);

// Writes width x height colour indices (row after row) with the 16 colours rgb (0xRRGGBB) as
// an indexed PNG (bit depth 4). Returns false, with errno-style reason in *error, on failure.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* indices,
                     const uint32_t rgb[16], std::string* error = nullptr);

// Reads an indexed PNG back (tests, golden comparisons). False when it is not one.
bool ReadIndexedPng(const std::string& path, int* width, int* height, std::string* indices,
                    uint32_t rgb[16]);

}  // namespace formats
