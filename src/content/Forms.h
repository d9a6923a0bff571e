#pragma once
// The team forms: 40 shirts for the catalogue and the red team's own default, all painted by
// code, and the dressing of a block body in one of them.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/render.h"

namespace tv {

class GameObject;

enum class FormPattern {
  Plain,
  Stripes,
  Hoops,
  Halves,
  Sash,
  Quarters,
  Chevron,
  Pinstripes,
  ChestBand
};

struct FormStyle {
  FormPattern pattern = FormPattern::Plain;
  Color primary{1.0f};
  Color secondary{1.0f};
  Color shorts{1.0f};
  Color socks{1.0f};
};

inline constexpr int kFormCount = 40;

// Form 0 is the blue team's plain home shirt; the others cycle patterns and colour pairs so
// that neighbours never share either. An index outside the catalogue wraps into it.
FormStyle formStyle(int index);
FormStyle redDefaultFormStyle();
TexturePtr makeFormTexture(const FormStyle& style, const std::string& name);

// The catalogue as the scene holds it, on "FormLibrary": `Blue_formalar` are the 40 shirts,
// `Red_forma1` the red default; the styles say which colours each one has.
class FormTextures : public ComponentT<FormTextures> {
 public:
  std::vector<TexturePtr> Blue_formalar;
  TexturePtr Red_forma1;
  std::vector<FormStyle> styles;
  FormStyle redStyle;
};

// Gives every part of the body its look: the shirt on the torso, sleeves, shorts, socks, skin,
// hair and eyes. Wearing another form later only changes materials.
void wearForm(GameObject& body, const FormStyle& style, const TexturePtr& shirt,
              bool facesPositiveZ);

}  // namespace tv
