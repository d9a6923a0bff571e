#include "customization/Customization.h"

#include "match/MainScript.h"
#include "platform/scene.h"

namespace tv {

MainScript& Customization::main() const { return gameObject().require<MainScript>(); }

bool Customization::invoke(std::string_view op) {
  return invokeFrom<Customization>(
      *this, op,
      {{"closeCustomize", &Customization::closeCustomize},
       {"successcloseCustomize", &Customization::successcloseCustomize},
       {"MatchSettingsPanelPanelOut", &Customization::MatchSettingsPanelPanelOut}});
}

void Customization::closeCustomize() {
  main().redCostimizeEnable = false;
  main().blueCostimizeEnable = false;
}

void Customization::successcloseCustomize() {
  main().redCostimizeEnable = false;
  main().blueCostimizeEnable = false;
}

void Customization::MatchSettingsPanelPanelOut() { main().matchSettingsEnable = false; }

}  // namespace tv
