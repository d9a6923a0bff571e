#pragma once
// The sprite outfits of each side, painted by code: hair styles, shirt prints and boots, each
// with its outline, the parts of a body that wear them, and the coloured ring that marks a
// body's side on the grass.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/render.h"

namespace tv {

class GameObject;
class Customization;
class RenderSettings;

// The shape of a hair style, in units of the head's size.
struct HairShape {
  Vec3 size{1.04f, 0.28f, 1.04f};
  float up = 0.4f;    // centre above the head's centre
  float back = 0.0f;  // centre behind the head's centre, towards the back of the head
};

// Every look, as the scene holds them, on "LookLibrary".
class LookLibrary : public ComponentT<LookLibrary> {
 public:
  std::vector<TexturePtr> hairs, hairs_outlines, shirts, shirts_outlines, shoes;
  std::vector<HairShape> hairShapes;  // one per hair style
  TexturePtr sideRing;                // the marker under a body, tinted by its side
};

LookLibrary& buildLookLibrary(Scene& scene, RenderSettings& settings);

// Gives a body (a pitch body or a preview figure) the parts its looks are worn on: hair and its
// outline on the head, a print and an outline over the torso, a boot at each foot. Pitch bodies
// tag them by side and player ("blue1Hair", "red2Shoes1"); preview figures name them after
// their side's dummy ("DummyBlueHair", "BLUECustomizeDummyShoes1").
void addLookParts(GameObject& body, const std::string& prefix, bool red, int player, bool dummy);

// Hands the customization its looks and how to put one on.
void wireLooks(const LookLibrary& looks, Customization& c);

// A coloured ring on the grass under a body's shadow, so that each side reads at a glance.
void addSideMarker(GameObject& shadow, const LookLibrary& looks, bool red);

}  // namespace tv
