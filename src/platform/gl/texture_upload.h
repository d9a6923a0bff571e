#pragma once
// Puts an RGBA image on the device as the bound 2D texture, with its smaller levels made here:
// the driver's own mipmap generation compiles a shader on a software rasteriser, a tenth of a
// second of the start spent on the first texture.
#include "platform/render.h"

namespace tv {

// Each level half the one above (at least one pixel), sampled as a linear blit would: the
// average of the four texels of even sides, a weighted blend where a side is odd.
Image halfSize(const Image& image);

// Uploads the image as level 0 of the bound GL_TEXTURE_2D and, with `mipmaps`, every level
// below it down to one pixel.
void uploadRgba(const Image& image, bool mipmaps);

}  // namespace tv
