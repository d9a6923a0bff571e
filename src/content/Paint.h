#pragma once
// Small painting helpers for the textures the game makes by code.
#include <cstdint>
#include <functional>

#include "platform/render.h"

namespace tv::paint {

// Colour from 0xRRGGBB.
Color hex(uint32_t rgb, float alpha = 1.0f);
// Calls fn with the texel centre in [0, 1] x [0, 1] (v down) for every texel.
void fill(Image& img, const std::function<Color(float u, float v)>& fn);
// Smooth value noise in [0, 1], repeating every `period` cells.
float noise(float x, float y, int period, uint32_t seed);
// 1 inside a band of that half-width around the centre value, with a one-texel soft edge.
float band(float value, float centre, float halfWidth, float texel);

}  // namespace tv::paint
