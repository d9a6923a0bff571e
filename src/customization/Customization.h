#pragma once
// Outfits, the form shop and the match options, on "MainObj": the forms the four player slots
// wear, the outfit screen with its tabs, arrows and counters, the lock flags and the purchase of
// forms, the forms of computer and online opponents, and the power-up and weather options.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/render.h"

namespace tv {

class GameObject;
class Match;
class AnimationCurve;

class Customization : public ComponentT<Customization> {
 public:
  static constexpr int kShopForms = 40;  // the lock flags and prices cover forms 0 to 39
  using LockFlags = std::array<bool, kShopForms>;
  // The first-launch state: form 0 owned, every other form locked.
  static constexpr LockFlags firstLaunchLocks() {
    LockFlags f{};
    for (int k = 1; k < kShopForms; ++k) f[static_cast<size_t>(k)] = true;
    return f;
  }

  // ---- Set by the scene ----
  Match* m = nullptr;  // taken from "MainObj" at creation
  std::vector<TexturePtr> Blue_formalar;
  TexturePtr Red_forma1;
  std::vector<TexturePtr> Red_formalar;  // built at creation: Red_forma1, then Blue_formalar 1..
  // Dresses a model (a pitch body or the "Base_mesh" of a preview model) in a form texture.
  std::function<void(GameObject& model, const TexturePtr& form)> dressModel;

  GameObject *dummybluepivot = nullptr, *dummyblueguard = nullptr, *dummyredpivot = nullptr,
             *dummyredguard = nullptr;  // preview figures
  GameObject *dummybluepivot_ = nullptr, *dummyblueguard_ = nullptr, *dummyredpivot_ = nullptr,
             *dummyredguard_ = nullptr;  // preview models
  GameObject *dummybluepivot_Real = nullptr, *dummyblueguard_Real = nullptr,
             *dummyredpivot_Real = nullptr, *dummyredguard_Real = nullptr;  // pitch models
  GameObject *bluepivotTab = nullptr, *blueguardTab = nullptr, *redpivotTab = nullptr,
             *redguardTab = nullptr;
  GameObject *bluepivotChangeArrows = nullptr, *blueguardChangeArrows = nullptr,
             *redpivotChangeArrows = nullptr, *redguardChangeArrows = nullptr;
  GameObject *bluepivot_Counterform = nullptr, *blueguard_Counterform = nullptr,
             *redpivot_Counterform = nullptr, *redguard_Counterform = nullptr;
  GameObject *customizemainlabel = nullptr, *customizemainlabel2 = nullptr,
             *customizemainlabel3 = nullptr, *customizemainlabel4 = nullptr;
  GameObject *BackgroundBlue = nullptr, *BackgroundRed = nullptr;
  GameObject* blueCustPanel = nullptr;
  GameObject *_1playerStartButton = nullptr, *_2playersStartButton = nullptr;
  GameObject *BUYCURRENTFORMbluepivot = nullptr, *BUYCURRENTFORMblueguard = nullptr,
             *BUYCURRENTFORMredpivot = nullptr, *BUYCURRENTFORMredguard = nullptr;
  GameObject *priceBUYCURRENTFORMbluepivot = nullptr, *priceBUYCURRENTFORMblueguard = nullptr,
             *priceBUYCURRENTFORMredpivot = nullptr, *priceBUYCURRENTFORMredguard = nullptr;
  GameObject *RedCustomizePanelObj = nullptr, *BlueCustomizePanelObj = nullptr;
  // Asks before a form is bought: its text names the form and the price.
  GameObject *buyConfirmPanel = nullptr, *buyConfirmText = nullptr;
  std::vector<GameObject*> powerUpTexts;  // two labels showing the same text
  std::vector<GameObject*> weatherTexts;
  GameObject* MatchSettingsPanel = nullptr;
  const AnimationCurve* easeCurveIn = nullptr;
  const AnimationCurve* easeCurveOut = nullptr;

  // Sprite outfits: each side's hair, shirt print and boots, one stored index per side and item
  // browsing these looks. The scene knows how a look is put on (a hair style is a shape too).
  std::vector<TexturePtr> hairs, hairs_outlines, shirts, shirts_outlines, shoes;
  std::function<void(GameObject& target, const TexturePtr& look)> dressLook;
  // "k / n" of each side's item, blue hair, shirt, shoes, then red; any may be missing.
  std::array<GameObject*, 6> lookCounters{};

  // The main colours (shirt and trim) of each form of Blue_formalar and of Red_forma1. The
  // computer's random form is drawn from the forms whose colours are all this far from the blue
  // side's (0 the same colour, 1 black against white).
  std::vector<std::array<Color, 2>> formColors;
  std::array<Color, 2> redFormColors{};
  float formContrast = 0.32f;

  // Prices: the texts as the price labels show them, and their values parsed at creation.
  std::vector<std::string> formaFiyatListesiGold;
  std::vector<int> formaFiyatListesiGoldint;

  // Lock flags in memory, true = locked; loaded from the store after the first launch.
  LockFlags formalarLockStatusBluePivot = firstLaunchLocks();
  LockFlags formalarLockStatusBlueGuard = firstLaunchLocks();
  LockFlags formalarLockStatusRedPivot = firstLaunchLocks();
  LockFlags formalarLockStatusRedGuard = firstLaunchLocks();

  // ---- Run-time state ----
  int customizeRange = 0;
  std::string currentStartStatus;  // "1" one-player screen, "2" two players or computers
  int sira_bluepivot = 0, sira_blueguard = 0, sira_redpivot = 0, sira_redguard = 0;  // mirrors
  // Home positions: 0-3 the preview figures, 4-7 the first four online end-of-match figures.
  std::vector<Vec3> startDummyPositions = std::vector<Vec3>(8, Vec3(0.0f));
  std::vector<int> oppFoundedForms1, oppFoundedForms2;
  int buyConfirmSlot = -1;  // the slot whose purchase waits for a yes; -1 none

  // ---- Lifecycle ----
  void start() override;
  bool invoke(std::string_view operation) override;
  Routine setet();

  // ---- Wearing the committed forms ----
  void bluepivotStart();
  void blueguardStart();
  void redpivotStart();
  void redguardStart();
  void sirabluepivot();
  void sirablueguard();
  void siraredpivot();
  void siraredguard();
  void sirabluepivot2();
  void sirablueguard2();
  void siraredpivot2();
  void siraredguard2();

  // ---- The outfit screen ----
  void openCustomize();
  void bluepivot();
  void blueguard();
  void redpivot();
  void redguard();
  void bluepivotRight();
  void bluepivotLeft();
  void blueguardRight();
  void blueguardLeft();
  void redpivotRight();
  void redpivotLeft();
  void redguardRight();
  void redguardLeft();
  void closeCustomize();         // leave without keeping the previews
  void successcloseCustomize();  // keep the previews and close
  void RedCustomPanelIn();
  void RedCustomPanelOut();
  void BlueCustomPanelIn();
  void BlueCustomPanelOut();

  // ---- Opponents ----
  void randomCustFormsNormal();
  void randomCustFormsTournament();
  void randomCustFormsMulti();
  void foundOppForms(int oppCount);

  // ---- Sprite outfits ----
  void blueHairRight();
  void blueHairLeft();
  void blueShirtRight();
  void blueShirtLeft();
  void blueShoesRight();
  void blueShoesLeft();
  void redHairRight();
  void redHairLeft();
  void redShirtRight();
  void redShirtLeft();
  void redShoesRight();
  void redShoesLeft();
  void StartOutfitControl();  // every look from the stored indices, the red side first
  // How far apart two forms look: the closest of their main colours, trims against trims aside.
  float formDistance(int slotA, int formA, int slotB, int formB) const;
  // The forms of Red_formalar the computer may wear against the blue side's forms.
  std::vector<int> contrastingRedForms() const;

  // ---- Form shop ----
  void formakontrol();
  void BuyFormbluepivot();
  void BuyFormblueguard();
  void BuyFormredpivot();
  void BuyFormredguard();
  // The buy buttons ask first; a yes buys as BuyForm<slot> does.
  void askBuyFormbluepivot();
  void askBuyFormblueguard();
  void askBuyFormredpivot();
  void askBuyFormredguard();
  void buyFormConfirmYes();
  void buyFormConfirmNo();
  void bluepivot_StatusBuy();
  void blueguard_StatusBuy();
  void redpivot_StatusBuy();
  void redguard_StatusBuy();
  // True when form k is locked for the slot (0-3); a form outside the shop counts as locked.
  bool formLocked(int slot, int k) const;

  // ---- Match options ----
  void powerUpButtonRight();
  void powerUpButtonLeft();
  void WeatherButtonRight();
  void WeatherButtonLeft();
  void backgroundButtonRight();
  void backgroundButtonLeft();
  void MatchSettingsPanelPanelIn();
  void MatchSettingsPanelPanelOut();

 private:
  struct SlotRefs;
  SlotRefs slotRefs(int slot);
  void takeSceneValues();
  Match& main() const;
  const std::vector<TexturePtr>& texturesOf(int slot) const;
  void wear(GameObject* model, int slot, int k);
  void wearCommitted(int slot);
  void setCounter(int slot, int k);
  void selectTab(int slot);
  void browse(int slot, int step);
  void buyForm(int slot);
  void askBuyForm(int slot);
  Routine hideAfterFade(GameObject* object);
  void statusBuy(int slot);
  void reapplyCommitted();
  void hideBuyButtons();
  void showStartButtonForScreen();
  Routine closeRoutine(bool keepPreviews);
  void setTexts(const std::vector<GameObject*>& labels, const char* text);
  void setLabelText(GameObject* label, const std::string& text);
  void setActive(GameObject* object, bool on);
  void applyOptionLabels();
  void stepWeather(int step);
  void togglePowerUps();
  void customPanel(bool red, bool in);
  const std::vector<TexturePtr>& looksOf(int item) const;
  void browseLook(bool red, int item, int step);
  void wearLook(bool red, int item);
  const std::array<Color, 2>* colorsOf(int slot, int k) const;
};

}  // namespace tv
