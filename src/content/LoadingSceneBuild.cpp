// The loading scene's objects: its camera, the title, the progress label and the component.
#include "content/LoadingSceneBuild.h"

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/loadingScene.h"

namespace tv {

// Makes the camera first, then the panel root before its two labels, which are created as its
// children, and last the component that gets the progress label and the loader. The returned
// reference belongs to the scene's object, so it is valid only as long as that object.
loadingScene& buildLoadingScene(Engine& engine, SceneLoader& loader) {
  Scene& scene = engine.scene();
  GameObject& cam = scene.create("Loading Camera");
  auto& c = cam.addComponent<Camera>();
  c.background = Color(0.05f, 0.09f, 0.2f, 1.0f);
  c.drawSky = false;

  GameObject& root = scene.create("UI Root");
  root.addComponent<Panel>();
  GameObject& title = scene.create("titleLabel", &root);
  title.transform().setLocalPosition({0.0f, 80.0f, 0.0f});
  auto& t = title.addComponent<Label>();
  t.text = "[5ab4f0]TREL[-][f04848]VADO[-]";
  t.fontSize = 120;

  GameObject& text = scene.create("loadingText", &root);
  text.transform().setLocalPosition({0.0f, -200.0f, 0.0f});
  auto& l = text.addComponent<Label>();
  l.text = "LOADING 0%";
  l.fontSize = 48;
  l.color = Color(1.0f, 1.0f, 1.0f, 1.0f);

  GameObject& holder = scene.create("LoadingScene");
  auto& ls = holder.addComponent<loadingScene>();
  ls.loadingText = &text;
  // Only the address is kept, so the loader must outlive this component.
  ls.loader = &loader;
  return ls;
}

}  // namespace tv
