#pragma once
// Loading a scene of the build in the background while the current one runs. Progress climbs to
// 0.9 while the work is done; with activation held back it stays there, and once activation is
// allowed the loaded scene replaces the current one and the operation is done (progress 1).
#include <memory>

namespace tv {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual float progress() const = 0;
  virtual bool isDone() const = 0;
  bool allowSceneActivation = true;
};

class SceneLoader {
 public:
  virtual ~SceneLoader() = default;
  // Null when the build has no scene of that number.
  virtual std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex) = 0;
};

}  // namespace tv
