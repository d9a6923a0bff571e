/*
 * Returns to the rest spot before lowering by 0.1, so the drop never adds up over frames.
 */
#include "presentation/DropShadow.h"

#include "platform/scene.h"

namespace tv {

void DropShadow::update() {
  transform().setLocalPosition(zeropos);
  transform().setPosition(transform().position() - Vec3(0.0f, 0.1f, 0.0f));
}

}  // namespace tv
