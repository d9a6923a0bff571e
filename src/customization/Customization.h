#pragma once
// Outfits, the form shop and the match options, on "MainObj".
#include "platform/component.h"

namespace tv {

class MainScript;

class Customization : public ComponentT<Customization> {
 public:
  bool invoke(std::string_view operation) override;
  // There is no outfit screen yet: both only clear its open flags, so the back key moves on.
  void closeCustomize();
  void successcloseCustomize();
  void MatchSettingsPanelPanelOut();

 private:
  MainScript& main() const;
};

}  // namespace tv
