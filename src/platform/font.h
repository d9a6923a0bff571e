#pragma once
// The UI font's file, for the text renderer and for words painted into sprites.
#include <vector>

namespace tv {

// The font file's bytes (TRELVADO_FONT first, then DejaVu Sans Bold, then DejaVu Sans); empty
// when none can be read.
std::vector<unsigned char> readUiFont();

}  // namespace tv
