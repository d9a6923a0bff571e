#pragma once
namespace tv {

class Scene;

// The four trigger volumes at the pitch's ends: inside each goal, and above each goal along the
// end line (the out lines).
void buildTriggers(Scene& scene);

}  // namespace tv
