#pragma once
namespace tv {

class Scene;

// Invisible walls that keep the ball and the bodies in play: two along the pitch a little either
// side of the line the players stand on, and one behind each goal beyond its trigger volumes.
void buildWalls(Scene& scene);

}  // namespace tv
