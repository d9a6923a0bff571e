#pragma once
// Outfits, the form shop and the match options, on "MainObj".
#include "platform/component.h"

namespace tv {

class MainScript;

class Customization : public ComponentT<Customization> {
 public:
  bool invoke(std::string_view operation) override;
  void closeCustomize();         // leave the outfit screen without keeping previews
  void successcloseCustomize();  // keep the previews and close
  void MatchSettingsPanelPanelOut();

 private:
  MainScript& main() const;
};

}  // namespace tv
