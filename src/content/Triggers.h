#pragma once
namespace tv {

class Scene;

// The trigger volumes at each end of the pitch: one inside the goal, and the out line along the
// rest of the end line (above the bar and beside each post). Each starts where a ball of that
// radius is wholly over the line.
void buildTriggers(Scene& scene, float ballRadius);

}  // namespace tv
