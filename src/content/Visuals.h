#pragma once
// What the window draws: meshes, materials and textures of the scene's objects.
namespace tv {

class Engine;
struct GameScene;

// Gives the built scene its looks; the headless game draws nothing but keeps them.
void addVisuals(Engine& engine, GameScene& scene);

}  // namespace tv
