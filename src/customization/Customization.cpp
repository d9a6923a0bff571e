/*
 * Runs the outfit screen, the form shop and the match options. Slots 0 and 1 are blue, 2 and 3
 * red, and slotRefs turns a slot number into its scene objects, stored keys and lock flags, so the
 * same methods serve all four. Browsing stores a preview index in the prefs; formakontrol, buyForm
 * or a successful close makes it the committed index, which wearCommitted puts on the dummies.
 * start must run before the rest, since it finds the Match component and builds the red catalogue.
 * Callers can reach most operations by name through invoke.
 */
#include "customization/Customization.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "rules/Match.h"

namespace tv {

namespace {

// Indexed by the stored weatherStatus_ value, so reordering the texts would relabel settings that
// are already saved.
constexpr const char* kWeatherTexts[3] = {"NORMAL", "RAIN", "SNOW"};
// Where the match-settings panel rests; it fades in and out there.
constexpr Vec3 kMatchSettingsRest{0.0f, 24.00032f, 0.0f};
// A price text that is not a whole number leaves its form out of the shop.
constexpr int kNotForSale = -1;

// The whole text as a decimal integer of 0 or more, else kNotForSale.
int parsePrice(const std::string& text) {
  // from_chars accepts no leading space or plus sign. "250" gives 250; "250 g" stops at the space,
  // so ptr is not end; an empty text or a number too large for int sets ec; "-5" parses but fails
  // the sign test.
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0) return kNotForSale;
  return value;
}

}  // namespace

// The bundle of what belongs to one slot. It owns nothing: the pointers lead to scene objects and
// to members of the component, so writing through locks or mirror changes the component itself.
struct Customization::SlotRefs {
  GameObject* figure;
  GameObject* model;
  GameObject* real;
  GameObject* tab;
  GameObject* arrows;
  GameObject* counter;
  GameObject* buy;
  GameObject* price;
  // The stored index of the form the slot really wears. preview is the index last browsed to,
  // which may still be locked.
  IntKey committed;
  IntKey preview;
  // True at index k means form k is locked for this slot.
  LockFlags* locks;
  // The component's own copy of the committed index, refreshed by start and reapplyCommitted.
  int* mirror;
};

// Built anew on each call from the current members. The braces fill SlotRefs by position, and
// neighbouring fields share a type, so a swapped pair would still compile: keep these lists in the
// order of the struct.
Customization::SlotRefs Customization::slotRefs(int slot) {
  switch (slot) {
    case 0:
      return {dummybluepivot,
              dummybluepivot_,
              dummybluepivot_Real,
              bluepivotTab,
              bluepivotChangeArrows,
              bluepivot_Counterform,
              BUYCURRENTFORMbluepivot,
              priceBUYCURRENTFORMbluepivot,
              keys::sira_bluepivot,
              keys::sira_bluepivot2,
              &formalarLockStatusBluePivot,
              &sira_bluepivot};
    case 1:
      return {dummyblueguard,
              dummyblueguard_,
              dummyblueguard_Real,
              blueguardTab,
              blueguardChangeArrows,
              blueguard_Counterform,
              BUYCURRENTFORMblueguard,
              priceBUYCURRENTFORMblueguard,
              keys::sira_blueguard,
              keys::sira_blueguard2,
              &formalarLockStatusBlueGuard,
              &sira_blueguard};
    case 2:
      return {dummyredpivot,
              dummyredpivot_,
              dummyredpivot_Real,
              redpivotTab,
              redpivotChangeArrows,
              redpivot_Counterform,
              BUYCURRENTFORMredpivot,
              priceBUYCURRENTFORMredpivot,
              keys::sira_redpivot,
              keys::sira_redpivot2,
              &formalarLockStatusRedPivot,
              &sira_redpivot};
    // Slot 3 lands here, and so would a number out of range; callers must pass 0 to 3.
    default:
      return {dummyredguard,
              dummyredguard_,
              dummyredguard_Real,
              redguardTab,
              redguardChangeArrows,
              redguard_Counterform,
              BUYCURRENTFORMredguard,
              priceBUYCURRENTFORMredguard,
              keys::sira_redguard,
              keys::sira_redguard2,
              &formalarLockStatusRedGuard,
              &sira_redguard};
  }
}

// Usable once takeSceneValues has found the Match component; the pointer is not checked here.
Match& Customization::main() const { return *m; }

// ---- Small scene helpers ----

void Customization::setActive(GameObject* object, bool on) {
  if (object) object->setActive(on);
}

// A null object or one without a Label is passed over, so call sites need not check for labels a
// scene leaves out.
void Customization::setLabelText(GameObject* label, const std::string& text) {
  if (!label) return;
  if (auto* l = label->getComponent<Label>()) l->text = text;
}

void Customization::setTexts(const std::vector<GameObject*>& labels, const char* text) {
  for (GameObject* o : labels) setLabelText(o, text);
}

// ---- Creation and start-up ----

// The scene sets the catalogue and the prices after the component is attached, so what the
// component takes from them at creation is taken here, first thing before the first frame.
void Customization::takeSceneValues() {
  GameObject* mainObj = scene().findIncludingInactive("MainObj");
  m = mainObj ? mainObj->getComponent<Match>() : nullptr;
  if (!m) Log::instance().write("Customization: no MainScript on \"MainObj\"");
  // The red catalogue is copied from the blue one and has the same length, so this one count
  // bounds browsing on both sides.
  customizeRange = static_cast<int>(Blue_formalar.size());
  Red_formalar = Blue_formalar;
  // Form 0 is the one form that differs between the sides, which is why colorsOf also treats it
  // apart for red.
  if (!Red_formalar.empty()) Red_formalar[0] = Red_forma1;
  // The shorter list sets the limit, so neither is read past its end. The loop starts at 1 because
  // form 0 is stored as unlocked on the first run and is not meant to be bought.
  const size_t priced = std::min(formaFiyatListesiGold.size(), formaFiyatListesiGoldint.size());
  for (size_t k = 1; k < priced; ++k) {
    formaFiyatListesiGoldint[k] = parsePrice(formaFiyatListesiGold[k]);
    if (formaFiyatListesiGoldint[k] == kNotForSale)
      Log::instance().write("price of form " + std::to_string(k) + " is not a whole number: \"" +
                            formaFiyatListesiGold[k] + "\"; it is not for sale");
  }
}

void Customization::start() {
  // Must come first: the steps below use main() and the catalogues that this fills.
  takeSceneValues();
  startRoutine("setet", setet());
  Prefs& prefs = engine().prefs();
  // The members must agree with the stored committed indexes before anything reads them.
  for (int s = 0; s < 4; ++s) *slotRefs(s).mirror = prefs.get(slotRefs(s).committed);
  bluepivotStart();
  blueguardStart();
  redpivotStart();
  redguardStart();
  // The looks each side chose are worn from the start, on the pitch and on the dummies.
  StartOutfitControl();
  for (int s = 0; s < 4; ++s)
    if (GameObject* f = slotRefs(s).figure)
      startDummyPositions[static_cast<size_t>(s)] = f->transform().position();
  // Positions 0 to 3 hold the slots' figures and 4 to 7 the extra dummies; a fifth extra dummy or
  // a later one is ignored.
  const std::vector<GameObject*>& extra = main().dummiesForMPEnd;
  for (size_t k = 0; k < 4 && k < extra.size(); ++k)
    if (extra[k]) startDummyPositions[4 + k] = extra[k]->transform().position();
}

// Brings up the stored settings. FirstLogin separates a first run, which writes default locks and
// gold, from a later one, which loads the saved locks into the members. Either way the outfit
// screen goes back to opening on slot 0.
Routine Customization::setet() {
  applyOptionLabels();
  Prefs& prefs = engine().prefs();
  prefs.set(keys::sira_customizePanel, 0);
  if (prefs.get(keys::FirstLogin) != 0) {
    main().refreshGoldLabels();
    for (int s = 0; s < 4; ++s) {
      LockFlags& locks = *slotRefs(s).locks;
      for (int k = 0; k < kShopForms; ++k)
        locks[static_cast<size_t>(k)] =
            prefs.getInt(
                keys::formalarLockStatus(keys::formLockSlots[static_cast<size_t>(s)].name, k)) != 0;
    }
  } else {
    // A stored 1 means locked, so form 0 starts free in all slots and the others must be bought.
    // This writes the prefs and leaves the lock arrays in memory as they are.
    for (const keys::FormLockSlot& slot : keys::formLockSlots)
      for (int k = 0; k < kShopForms; ++k)
        prefs.setInt(keys::formalarLockStatus(slot.name, k), k == 0 ? 0 : 1);
    // Every player's platform starts with 150 gold: the desktop build is played like a phone,
    // and a desktop player with nothing could never buy a form. Only an authoring run is rich.
    prefs.set(keys::currentGold_,
              engine().platform == RuntimePlatform::DesktopAuthoring ? 1500000 : 150);
    // Comes after the gold is stored, so that the labels can show the starting amount.
    main().refreshGoldLabels();
    // Set after the locks and the gold are stored, so a run that stops before this point sets up
    // its defaults again next time.
    prefs.set(keys::FirstLogin, 1);
  }
  // Nothing follows the wait, but a co_await is what makes this function a coroutine; without one
  // it could not return a Routine this way.
  co_await WaitSeconds{0.1};
}

// ---- Wearing forms ----

const std::vector<TexturePtr>& Customization::texturesOf(int slot) const {
  return slot < 2 ? Blue_formalar : Red_formalar;
}

// Puts form k of the slot's side on one model. A null model is ignored, and an index outside the
// catalogue is logged and changes nothing, so a bad stored value cannot read past the list.
void Customization::wear(GameObject* model, int slot, int k) {
  if (!model) return;
  const std::vector<TexturePtr>& forms = texturesOf(slot);
  if (k < 0 || k >= static_cast<int>(forms.size())) {
    Log::instance().write("form " + std::to_string(k) + " is not in the catalogue; " +
                          model->name() + " keeps its form");
    return;
  }
  GameObject* target = model;
  // The texture belongs on the child mesh where there is one; a model without that child is
  // dressed directly.
  if (Transform* mesh = model->transform().find("Base_mesh")) target = &mesh->gameObject();
  const TexturePtr& form = forms[static_cast<size_t>(k)];
  // When dressModel is set it takes over the dressing completely, and the renderer's material is
  // left alone.
  if (dressModel) {
    dressModel(*target, form);
  } else if (auto* r = target->getComponent<MeshRenderer>()) {
    r->material.texture = form;
  }
}

// Indexes count from 0 but the label counts from 1: index 0 of 8 forms reads "1 / 8". An index
// outside the catalogue leaves the old text standing.
void Customization::setCounter(int slot, int k) {
  if (k < 0 || k >= customizeRange) return;
  setLabelText(slotRefs(slot).counter,
               std::to_string(k + 1) + " / " + std::to_string(customizeRange));
}

// Dresses both of the slot's models from the stored committed index and leaves the preview key
// untouched. This is how a form that was merely browsed to is taken off again.
void Customization::wearCommitted(int slot) {
  const SlotRefs s = slotRefs(slot);
  const int k = engine().prefs().get(s.committed);
  wear(s.model, slot, k);
  wear(s.real, slot, k);
  setCounter(slot, k);
}

// The Start and sira methods do the same thing under two names. Both sets are listed in invoke, so
// removing one would break callers that use its names.
void Customization::bluepivotStart() { wearCommitted(0); }
void Customization::blueguardStart() { wearCommitted(1); }
void Customization::redpivotStart() { wearCommitted(2); }
void Customization::redguardStart() { wearCommitted(3); }
void Customization::sirabluepivot() { wearCommitted(0); }
void Customization::sirablueguard() { wearCommitted(1); }
void Customization::siraredpivot() { wearCommitted(2); }
void Customization::siraredguard() { wearCommitted(3); }
// The methods ending in 2 follow the preview instead of the committed index, and change the
// counter but not the clothes.
void Customization::sirabluepivot2() { setCounter(0, engine().prefs().get(keys::sira_bluepivot2)); }
void Customization::sirablueguard2() { setCounter(1, engine().prefs().get(keys::sira_blueguard2)); }
void Customization::siraredpivot2() { setCounter(2, engine().prefs().get(keys::sira_redpivot2)); }
void Customization::siraredguard2() { setCounter(3, engine().prefs().get(keys::sira_redguard2)); }

// Call this after changing a committed index in the prefs: it brings the member copies, the models
// and the counters of all four slots back in line with what is stored.
void Customization::reapplyCommitted() {
  Prefs& prefs = engine().prefs();
  for (int s = 0; s < 4; ++s) *slotRefs(s).mirror = prefs.get(slotRefs(s).committed);
  bluepivotStart();
  blueguardStart();
  redpivotStart();
  redguardStart();
}

// ---- The outfit screen ----

void Customization::openCustomize() {
  main().redCostimizeEnable = true;
  const int tab = engine().prefs().get(keys::sira_customizePanel);
  // A stored tab outside 0 to 3 opens no tab, though the flag on the match is already set by then.
  if (tab < 0 || tab > 3) return;
  selectTab(tab);
  const bool red = tab == 2 || tab == 3;
  // The blue tabs are offered in both cases; the red ones appear when the stored tab is itself a
  // red one.
  setActive(redpivotTab, red);
  setActive(redguardTab, red);
  setActive(bluepivotTab, true);
  setActive(blueguardTab, true);
}

// Shows one slot's figure, arrows and counter and hides those of the other three. It settles the
// previews first, so a locked form left on the previous tab is dropped before the figures change.
void Customization::selectTab(int slot) {
  formakontrol();
  for (int s = 0; s < 4; ++s) {
    const SlotRefs r = slotRefs(s);
    setActive(r.figure, s == slot);
    setActive(r.arrows, s == slot);
    setActive(r.counter, s == slot);
    // The chosen tab stands out; the others wait dimmed.
    if (r.tab)
      if (auto* w = r.tab->getComponent<Widget>()) w->alpha = s == slot ? 1.0f : 0.55f;
  }
  // Even slots, 0 and 2, are the goalkeepers; odd ones, 1 and 3, the strikers.
  const char* title = slot % 2 == 0 ? "GOAL KEEPER" : "STRIKER";
  for (GameObject* l :
       {customizemainlabel, customizemainlabel2, customizemainlabel3, customizemainlabel4})
    setLabelText(l, title);
  setActive(BackgroundBlue, slot < 2);
  setActive(BackgroundRed, slot >= 2);
}

void Customization::bluepivot() { selectTab(0); }
void Customization::blueguard() { selectTab(1); }
void Customization::redpivot() { selectTab(2); }
void Customization::redguard() { selectTab(3); }

// Anything outside the slots or the shop's range counts as locked, so a damaged stored index can
// never pass for an owned form.
bool Customization::formLocked(int slot, int k) const {
  if (slot < 0 || slot > 3 || k < 0 || k >= kShopForms) return true;
  const LockFlags* flags[4] = {&formalarLockStatusBluePivot, &formalarLockStatusBlueGuard,
                               &formalarLockStatusRedPivot, &formalarLockStatusRedGuard};
  return (*flags[slot])[static_cast<size_t>(k)];
}

// Clears the buttons of all four slots, because browse may have left one showing for a slot other
// than the current one.
void Customization::hideBuyButtons() {
  for (int s = 0; s < 4; ++s) setActive(slotRefs(s).buy, false);
}

void Customization::showStartButtonForScreen() {
  const bool one = currentStartStatus == "1";
  setActive(_1playerStartButton, one);
  setActive(_2playersStartButton, !one);
}

// Moves the slot's preview one form on and wears it at once, even when it is locked, so the player
// sees it before buying. Just the sign of step counts. The ends wrap: with 8 forms, right from 7
// gives 0 and left from 0 gives 7. The committed index stays as it was.
void Customization::browse(int slot, int step) {
  const SlotRefs s = slotRefs(slot);
  Prefs& prefs = engine().prefs();
  const int n = customizeRange;
  if (n <= 0) return;
  int p = prefs.get(s.preview);
  if (p < 0 || p >= n) {
    p = step > 0 ? 0 : n - 1;  // a stored value outside the catalogue re-enters it at an end
  } else if (step > 0) {
    p = p + 1 == n ? 0 : p + 1;
  } else {
    p = p == 0 ? n - 1 : p - 1;
  }
  // Stored rather than held in a member, because buyForm, askBuyForm and formakontrol each read
  // the preview back from the prefs.
  prefs.set(s.preview, p);
  wear(s.model, slot, p);
  wear(s.real, slot, p);
  if (formLocked(slot, p)) {
    // A match must not start in a form that is not owned, so both start buttons go and this slot's
    // buy button takes their place.
    setActive(_1playerStartButton, false);
    setActive(_2playersStartButton, false);
    for (int o = 0; o < 4; ++o) setActive(slotRefs(o).buy, o == slot);
    // The price list may be shorter than the catalogue; a form past its end shows an empty price.
    const bool priced = p < static_cast<int>(formaFiyatListesiGold.size());
    setLabelText(s.price, priced ? formaFiyatListesiGold[static_cast<size_t>(p)] : "");
  } else {
    hideBuyButtons();
    showStartButtonForScreen();
  }
  setCounter(slot, p);
}

void Customization::bluepivotRight() { browse(0, 1); }
void Customization::bluepivotLeft() { browse(0, -1); }
void Customization::blueguardRight() { browse(1, 1); }
void Customization::blueguardLeft() { browse(1, -1); }
void Customization::redpivotRight() { browse(2, 1); }
void Customization::redpivotLeft() { browse(2, -1); }
void Customization::redguardRight() { browse(3, 1); }
void Customization::redguardLeft() { browse(3, -1); }

void Customization::closeCustomize() {
  main().redCostimizeEnable = false;
  startRoutine("closeCustomize", closeRoutine(false));
}

void Customization::successcloseCustomize() {
  main().redCostimizeEnable = false;
  startRoutine("successcloseCustomize", closeRoutine(true));
}

// Shared end of both ways to close. With keepPreviews the previews become the committed forms;
// without it the models go back to the committed ones and the match resets its variables for
// quitting.
Routine Customization::closeRoutine(bool keepPreviews) {
  // An open purchase question must not outlive the screen, or a later yes would buy for a slot no
  // longer shown.
  if (buyConfirmSlot >= 0) buyFormConfirmNo();
  hideBuyButtons();
  if (keepPreviews) {
    Prefs& prefs = engine().prefs();
    for (int s = 0; s < 4; ++s) prefs.set(slotRefs(s).committed, prefs.get(slotRefs(s).preview));
  }
  // Has to follow the copying above, since these read the committed keys: run earlier, they would
  // dress the models in the old forms.
  sirabluepivot();
  sirablueguard();
  siraredpivot();
  siraredguard();
  if (blueCustPanel) engine().tweens().uiAlpha(*blueCustPanel, 0.0f, 0.2f);
  for (int s = 0; s < 4; ++s) {
    setActive(slotRefs(s).figure, false);
    setActive(slotRefs(s).tab, false);
  }
  // As long as the fade, so the panel is switched off once it has become invisible and not in the
  // middle of it.
  co_await WaitSeconds{0.2};
  setActive(blueCustPanel, false);
  if (!keepPreviews) main().resetAllVariablesForQuit();
}

// One panel move for both sides and directions. The panel slides between height 10 and height 1200
// while it fades.
void Customization::customPanel(bool red, bool in) {
  GameObject* obj = red ? RedCustomizePanelObj : BlueCustomizePanelObj;
  // A reference into the match, so the assignment below changes the match's own flag and not a
  // copy.
  bool& flag = red ? main().redCostimizeEnable : main().blueCostimizeEnable;
  GameObject* moving =
      scene().findIncludingInactive(red ? "RedCustomizePanel" : "BlueCustomizePanel");
  flag = in;
  // The panel is activated before its tweens start, so the whole move can be seen.
  if (in) setActive(obj, true);
  if (moving) {
    engine().tweens().uiAlpha(*moving, in ? 1.0f : 0.0f, 0.35f);
    engine().tweens().uiPosition(*moving, in ? Vec3(0, 10, 0) : Vec3(0, 1200, 0), 0.35f,
                                 in ? easeCurveIn : easeCurveOut);
  }
  // On the way out, hiding is left to the match instead of done here, since switching the panel
  // off now would cut the move short.
  if (!in) main().hideLater(obj);
}

void Customization::RedCustomPanelIn() { customPanel(true, true); }
void Customization::RedCustomPanelOut() { customPanel(true, false); }
void Customization::BlueCustomPanelIn() { customPanel(false, true); }
void Customization::BlueCustomPanelOut() { customPanel(false, false); }

// ---- Opponents ----

const std::array<Color, 2>* Customization::colorsOf(int slot, int k) const {
  // Comes before the range test because red's form 0 has its own colours, which do not depend on
  // formColors having entries.
  if (slot >= 2 && k == 0) return &redFormColors;
  if (k < 0 || k >= static_cast<int>(formColors.size())) return nullptr;
  return &formColors[static_cast<size_t>(k)];
}

// Measures how easily two forms could be confused: 0 means equal colours and larger means further
// apart. The closest of the pairs compared decides, so one shared colour is enough to make two
// forms close.
float Customization::formDistance(int slotA, int formA, int slotB, int formB) const {
  const std::array<Color, 2>* a = colorsOf(slotA, formA);
  const std::array<Color, 2>* b = colorsOf(slotB, formB);
  if (!a || !b) return 1.0f;  // a form without its colours counts as far from everything
  // A weighted distance in RGB that follows how far apart the eye finds two colours.
  const auto apart = [](Color x, Color y) {
    const float mean = (x.r + y.r) * 0.5f;
    const Vec3 d = Vec3(x) - Vec3(y);
    // The three weights add up to 9 whatever the mean, so dividing the root by 3 keeps the result
    // within 0 to 1 for components from 0 to 1. White against black: the mean is 0.5, the sum 2.5
    // + 4 + 2.5 = 9, the root 3, the result 1. Red against blue: 2.5 + 2.5 = 5, giving about 0.75.
    return std::sqrt((2.0f + mean) * d.r * d.r + 4.0f * d.g * d.g + (3.0f - mean) * d.b * d.b) /
           3.0f;
  };
  // Two shirts meet by their main colours; two trims alike (both white collars) do not matter.
  return std::min({apart((*a)[0], (*b)[0]), apart((*a)[0], (*b)[1]), apart((*a)[1], (*b)[0])});
}

// Lists the red forms that stand far enough from what blue has committed. Pivot is compared with
// pivot and guard with guard, and the smaller distance counts, as one form will dress both red
// players. Whenever red has any form at all, the result has at least one entry.
std::vector<int> Customization::contrastingRedForms() const {
  Prefs& prefs = engine().prefs();
  const int blue[2] = {prefs.get(keys::sira_bluepivot), prefs.get(keys::sira_blueguard)};
  std::vector<int> far;
  std::vector<int> farthest;
  // Below any real distance, so the first form always becomes the best so far, even at distance 0.
  float best = -1.0f;
  for (int r = 0; r < static_cast<int>(Red_formalar.size()); ++r) {
    const float d = std::min(formDistance(2, r, 0, blue[0]), formDistance(3, r, 1, blue[1]));
    if (d >= formContrast) far.push_back(r);
    if (d > best + 1e-6f) {
      best = d;
      farthest.clear();
    }
    // Keeps ties. With distances 0.2, 0.5, 0.5 and a limit of 0.6, form 0 is listed first, form 1
    // clears the list and enters, and form 2 joins it: the result is 1 and 2.
    if (std::abs(d - best) <= 1e-6f) farthest.push_back(r);
  }
  // Against forms that nothing in the catalogue stands far from, the farthest ones serve.
  return far.empty() ? farthest : far;
}

// The computer's side plays in one random form that the player's side cannot be taken for.
void Customization::randomCustFormsNormal() {
  // Without forms the choice would be empty and there would be no element to pick.
  if (Red_formalar.empty()) return;
  const std::vector<int> choice = contrastingRedForms();
  const int pick = engine().random().rangeInclusive(0, static_cast<int>(choice.size()) - 1);
  const int r = choice[static_cast<size_t>(pick)];
  // Worn on the real models but not stored, so the next wearCommitted for slots 2 and 3 puts the
  // saved red forms back.
  wear(dummyredpivot_Real, 2, r);
  wear(dummyredguard_Real, 3, r);
}

// In a tournament the red side keeps the forms it last wore.
void Customization::randomCustFormsTournament() {}

void Customization::randomCustFormsMulti() { randomCustFormsNormal(); }

// Draws two form indexes for each opponent, one per list. The count is cut to the shorter list, so
// a larger request fills what fits and is logged. The draws are independent, so both may give the
// same form.
void Customization::foundOppForms(int oppCount) {
  const int room = static_cast<int>(std::min(oppFoundedForms1.size(), oppFoundedForms2.size()));
  if (oppCount > room) {
    Log::instance().write("foundOppForms: " + std::to_string(oppCount) + " opponents, room for " +
                          std::to_string(room));
    oppCount = room;
  }
  if (Blue_formalar.empty()) return;
  const int last = static_cast<int>(Blue_formalar.size()) - 1;
  for (int i = 0; i < oppCount; ++i) {
    oppFoundedForms1[static_cast<size_t>(i)] = engine().random().rangeInclusive(0, last);
    oppFoundedForms2[static_cast<size_t>(i)] = engine().random().rangeInclusive(0, last);
  }
}

// ---- Sprite outfits ----

namespace {

constexpr const char* kLookItems[3] = {"Hair", "Shirt", "Shoes"};

// Walks the whole tree below t, parents before children. It goes on below a match, so nested
// objects of the same name are collected too.
void collectNamed(Transform& t, std::string_view name, std::vector<GameObject*>& out) {
  if (t.gameObject().name() == name) out.push_back(&t.gameObject());
  for (Transform* c : t.children()) collectNamed(*c, name, out);
}

}  // namespace

namespace {
// The stored index of a side's hair (0), shirt (1) or shoes (2).
IntKey lookKey(bool red, int item) {
  if (red) return item == 0 ? keys::red1hair : item == 1 ? keys::red1shirt : keys::red1shoes;
  return item == 0 ? keys::blue1hair : item == 1 ? keys::blue1shirt : keys::blue1shoes;
}
}  // namespace

const std::vector<TexturePtr>& Customization::looksOf(int item) const {
  return item == 0 ? hairs : item == 1 ? shirts : shoes;
}

// Steps a side's hair, shirt or shoes with the same wrap as browse. There are no locks or previews
// here: the new index is stored and worn at once.
void Customization::browseLook(bool red, int item, int step) {
  const std::vector<TexturePtr>& looks = looksOf(item);
  const IntKey key = lookKey(red, item);
  const int n = static_cast<int>(looks.size());
  if (n <= 0) return;
  Prefs& prefs = engine().prefs();
  int p = prefs.get(key);
  if (p < 0 || p >= n) {
    p = step > 0 ? 0 : n - 1;  // a stored value outside the looks re-enters them at an end
  } else if (step > 0) {
    p = p + 1 == n ? 0 : p + 1;
  } else {
    p = p == 0 ? n - 1 : p - 1;
  }
  prefs.set(key, p);
  wearLook(red, item);
}

// Dresses both players of a side and its outfit-screen dummies from the stored index. An index
// outside the list is logged and changes nothing; an empty list is passed over silently.
void Customization::wearLook(bool red, int item) {
  const std::vector<TexturePtr>& looks = looksOf(item);
  // Shoes have no outline list. Where the outline list is shorter than the looks, the item is worn
  // and the outlines stay as they were.
  const std::vector<TexturePtr>* outlines = item == 0   ? &hairs_outlines
                                            : item == 1 ? &shirts_outlines
                                                        : nullptr;
  const IntKey key = lookKey(red, item);
  const int k = engine().prefs().get(key);
  const int n = static_cast<int>(looks.size());
  if (k < 0 || k >= n) {
    if (n > 0)
      Log::instance().write(std::string("look ") + std::to_string(k) + " of " + key.name +
                            " is not in the catalogue; the side keeps its look");
    return;
  }
  // A texture here, which hides the main() method inside this function.
  const TexturePtr& main = looks[static_cast<size_t>(k)];
  const TexturePtr* outline = outlines && k < static_cast<int>(outlines->size())
                                  ? &(*outlines)[static_cast<size_t>(k)]
                                  : nullptr;
  // As in wear, a set hook replaces the direct change of the material.
  const auto put = [&](GameObject& o, const TexturePtr& look) {
    if (dressLook) {
      dressLook(o, look);
    } else if (auto* r = o.getComponent<MeshRenderer>()) {
      r->material.texture = look;
    }
  };
  // Both players of the side, by tag: the item and, for hair and shirt, its outline; for shoes
  // the two boots.
  const std::string side = red ? "red" : "blue";
  // Tags are put together from side, player and item: "red1Hair" with "red1HairOutline", and for
  // shoes a boot number as well, as in "blue2Shoes1". The spelling must match the scene's tags, or
  // the object is not found.
  const std::string what = kLookItems[item];
  for (const char* player : {"1", "2"}) {
    std::string base = side;
    base += player;
    base += what;
    if (item == 2) {
      for (const char* foot : {"1", "2"})
        for (GameObject* o : scene().findGameObjectsWithTag(base + foot)) put(*o, main);
    } else {
      for (GameObject* o : scene().findGameObjectsWithTag(base)) put(*o, main);
      if (outline)
        for (GameObject* o : scene().findGameObjectsWithTag(base + "Outline")) put(*o, *outline);
    }
  }
  // The outfit screen's dummies of the side, by name.
  std::vector<std::pair<std::string, const TexturePtr*>> named;
  // The dummies' names follow no single pattern: hair has its own prefix, while the shirt sits on
  // the object with the bare dummy name and the shoes add a suffix to it.
  if (item == 0) {
    const std::string d = red ? "DummyRedHair" : "DummyBlueHair";
    named = {{d, &main}, {d + "Outline", outline}};
  } else {
    const std::string d = red ? "REDCustomizeDummy" : "BLUECustomizeDummy";
    if (item == 1)
      named = {{d, &main}, {d + "ShirtOutline", outline}};
    else
      named = {{d + "Shoes1", &main}, {d + "Shoes2", &main}};
  }
  for (const auto& [name, look] : named) {
    // The outline entry is null when there is no outline for this index.
    if (!look) continue;
    std::vector<GameObject*> found;
    for (GameObject* root : scene().roots()) collectNamed(root->transform(), name, found);
    for (GameObject* o : found) put(*o, *look);
  }
  // Blue's counters take places 0 to 2 and red's 3 to 5, so red shoes are 3 + 2 = 5.
  if (GameObject* counter = lookCounters[(red ? 3u : 0u) + static_cast<size_t>(item)])
    setLabelText(counter, std::to_string(k + 1) + " / " + std::to_string(n));
}

void Customization::blueHairRight() { browseLook(false, 0, 1); }
void Customization::blueHairLeft() { browseLook(false, 0, -1); }
void Customization::blueShirtRight() { browseLook(false, 1, 1); }
void Customization::blueShirtLeft() { browseLook(false, 1, -1); }
void Customization::blueShoesRight() { browseLook(false, 2, 1); }
void Customization::blueShoesLeft() { browseLook(false, 2, -1); }
void Customization::redHairRight() { browseLook(true, 0, 1); }
void Customization::redHairLeft() { browseLook(true, 0, -1); }
void Customization::redShirtRight() { browseLook(true, 1, 1); }
void Customization::redShirtLeft() { browseLook(true, 1, -1); }
void Customization::redShoesRight() { browseLook(true, 2, 1); }
void Customization::redShoesLeft() { browseLook(true, 2, -1); }

void Customization::StartOutfitControl() {
  for (bool red : {true, false})
    for (int item = 0; item < 3; ++item) wearLook(red, item);
}

// ---- Form shop ----

void Customization::formakontrol() {
  // Settles the four slots so that preview and committed agree afterwards. With preview 5 and
  // committed 2, a locked form 5 sets the preview back to 2, while an owned one makes 5 the
  // committed form.
  Prefs& prefs = engine().prefs();
  for (int slot = 0; slot < 4; ++slot) {
    const SlotRefs s = slotRefs(slot);
    const int p = prefs.get(s.preview);
    const int c = prefs.get(s.committed);
    if (formLocked(slot, p)) {
      reapplyCommitted();
      prefs.set(s.preview, c);
    } else {
      prefs.set(s.committed, p);
      // Follows the store above, because it reads the committed keys again to dress the models.
      reapplyCommitted();
      hideBuyButtons();
      showStartButtonForScreen();
    }
  }
}

// Buys the slot's previewed form. The tests run in order: for sale, not owned yet, enough gold;
// the first that fails is logged and ends the purchase before any gold is taken. A price equal to
// the gold held is accepted and leaves 0.
void Customization::buyForm(int slot) {
  const SlotRefs s = slotRefs(slot);
  Prefs& prefs = engine().prefs();
  const int p = prefs.get(s.preview);
  const bool listed = p >= 0 && p < static_cast<int>(formaFiyatListesiGoldint.size());
  const int price = listed ? formaFiyatListesiGoldint[static_cast<size_t>(p)] : kNotForSale;
  if (price == kNotForSale) {
    Log::instance().write("form " + std::to_string(p) + " is not for sale");
    return;
  }
  if (!formLocked(slot, p)) {
    Log::instance().write("form " + std::to_string(p) + " is owned already");
    return;
  }
  if (prefs.get(keys::currentGold_) < price) {
    Log::instance().write("no money");
    main().insuffGold_formOpen();
    return;
  }
  Log::instance().write("buy with gold");
  if (GameObject* fx = scene().findWithTag("effectSource")) fx->invoke("coin_spending");
  prefs.set(keys::currentGold_, prefs.get(keys::currentGold_) - price);
  main().refreshGoldLabels();
  // Must come before statusBuy, which learns from the committed key which form to unlock; the
  // other way round it would unlock the form worn before.
  prefs.set(s.committed, p);
  statusBuy(slot);
  hideBuyButtons();
  showStartButtonForScreen();
}

// Asks before a purchase that could go through. Its tests mirror those in buyForm, so keep the two
// in step. Without a confirm panel the purchase goes ahead unasked.
void Customization::askBuyForm(int slot) {
  const SlotRefs s = slotRefs(slot);
  Prefs& prefs = engine().prefs();
  const int p = prefs.get(s.preview);
  const bool listed = p >= 0 && p < static_cast<int>(formaFiyatListesiGoldint.size());
  const int price = listed ? formaFiyatListesiGoldint[static_cast<size_t>(p)] : kNotForSale;
  // Nothing to ask when it cannot be bought: the purchase itself says why (or opens the gold
  // dialog).
  if (price == kNotForSale || !formLocked(slot, p) || prefs.get(keys::currentGold_) < price ||
      !buyConfirmPanel) {
    buyForm(slot);
    return;
  }
  // Remembered for the yes button, which brings no slot of its own; -1 means no question is open.
  buyConfirmSlot = slot;
  setLabelText(buyConfirmText, "Form " + std::to_string(p + 1) + " costs " + std::to_string(price) +
                                   " gold. Once bought, every player can wear it.");
  stopRoutine("buyConfirmDeaktif");  // opened again within the fade of a close
  setActive(buyConfirmPanel, true);
  engine().tweens().uiAlpha(*buyConfirmPanel, 1.0f, 0.2f);
}

// Also used by the yes button and by closing the screen, so it does no more than forget the slot
// and fade the panel away.
void Customization::buyFormConfirmNo() {
  buyConfirmSlot = -1;
  if (!buyConfirmPanel) return;
  engine().tweens().uiAlpha(*buyConfirmPanel, 0.0f, 0.2f);
  startRoutine("buyConfirmDeaktif", hideAfterFade(buyConfirmPanel));
}

// Waits a little longer than the 0.2 second fade. The object may be destroyed during the wait, so
// it is tested again afterwards.
Routine Customization::hideAfterFade(GameObject* object) {
  co_await WaitSeconds{0.3};
  if (object && !object->destroyed()) object->setActive(false);
}

void Customization::buyFormConfirmYes() {
  // Taken before the call below, which resets buyConfirmSlot to -1.
  const int slot = buyConfirmSlot;
  buyFormConfirmNo();
  if (slot >= 0 && slot < 4) buyForm(slot);
}

void Customization::askBuyFormbluepivot() { askBuyForm(0); }
void Customization::askBuyFormblueguard() { askBuyForm(1); }
void Customization::askBuyFormredpivot() { askBuyForm(2); }
void Customization::askBuyFormredguard() { askBuyForm(3); }

void Customization::BuyFormbluepivot() { buyForm(0); }
void Customization::BuyFormblueguard() { buyForm(1); }
void Customization::BuyFormredpivot() { buyForm(2); }
void Customization::BuyFormredguard() { buyForm(3); }

// Unlocks the slot's committed form for all four slots, since one purchase serves every player.
// The stored flag and the one in memory change together, so formLocked sees the form as owned
// without a reload.
void Customization::statusBuy(int slot) {
  Prefs& prefs = engine().prefs();
  const int c = prefs.get(slotRefs(slot).committed);
  if (c < 0 || c >= kShopForms) return;
  for (int s = 0; s < 4; ++s) {
    prefs.setInt(keys::formalarLockStatus(keys::formLockSlots[static_cast<size_t>(s)].name, c), 0);
    (*slotRefs(s).locks)[static_cast<size_t>(c)] = false;
  }
}

void Customization::bluepivot_StatusBuy() { statusBuy(0); }
void Customization::blueguard_StatusBuy() { statusBuy(1); }
void Customization::redpivot_StatusBuy() { statusBuy(2); }
void Customization::redguard_StatusBuy() { statusBuy(3); }

// ---- Match options ----

void Customization::applyOptionLabels() {
  Prefs& prefs = engine().prefs();
  // The stored value runs against intuition: 0 is ON and 1 is OFF. Other values leave the labels
  // as they are.
  const int power = prefs.get(keys::powerUpStatus_);
  if (power == 0 || power == 1) setTexts(powerUpTexts, power == 0 ? "ON" : "OFF");
  const int weather = prefs.get(keys::weatherStatus_);
  if (weather >= 0 && weather <= 2) setTexts(weatherTexts, kWeatherTexts[weather]);
}

// With two states, both arrows do the same. From a stored 0 it stores 1, shows OFF and clears
// powerUps in the match; from 1 it stores 0, shows ON and sets it. A stored value other than these
// changes nothing.
void Customization::togglePowerUps() {
  Prefs& prefs = engine().prefs();
  const int v = prefs.get(keys::powerUpStatus_);
  if (v != 0 && v != 1) return;
  prefs.set(keys::powerUpStatus_, v == 0 ? 1 : 0);
  setTexts(powerUpTexts, v == 0 ? "OFF" : "ON");
  main().powerUps = v != 0;
}

void Customization::stepWeather(int step) {
  Prefs& prefs = engine().prefs();
  const int v = prefs.get(keys::weatherStatus_);
  if (v >= 0 && v <= 2) {
    // Adding 3 keeps the left side from going negative, as % keeps the sign in C++. From 0 with
    // step -1: (0 - 1 + 3) % 3 = 2, SNOW; without it the index would be -1.
    const int next = (v + step + 3) % 3;
    prefs.set(keys::weatherStatus_, next);
    setTexts(weatherTexts, kWeatherTexts[next]);
  }
  // Runs even when the stored weather was out of range and nothing was stepped.
  main().matchSettingsInitialize();
}

void Customization::powerUpButtonRight() { togglePowerUps(); }
void Customization::powerUpButtonLeft() { togglePowerUps(); }
void Customization::WeatherButtonRight() { stepWeather(1); }
void Customization::WeatherButtonLeft() { stepWeather(-1); }
// The background arrows change nothing: the match has one background.
void Customization::backgroundButtonRight() {}
void Customization::backgroundButtonLeft() {}

void Customization::MatchSettingsPanelPanelIn() {
  setActive(MatchSettingsPanel, true);
  // Set before the panel is tested, so the match learns of the change even in a scene without one.
  main().matchSettingsEnable = true;
  if (!MatchSettingsPanel) return;
  engine().tweens().uiAlpha(*MatchSettingsPanel, 1.0f, 0.35f);
  engine().tweens().uiPosition(*MatchSettingsPanel, kMatchSettingsRest, 0.35f, easeCurveIn);
}

void Customization::MatchSettingsPanelPanelOut() {
  main().matchSettingsEnable = false;
  if (!MatchSettingsPanel) return;
  engine().tweens().uiAlpha(*MatchSettingsPanel, 0.0f, 0.35f);
  engine().tweens().uiPosition(*MatchSettingsPanel, kMatchSettingsRest, 0.35f, easeCurveOut);
  main().hideLater(MatchSettingsPanel);
}

// ---- Operations by name ----

bool Customization::invoke(std::string_view op) {
  using C = Customization;
  // Maps operation names to methods without arguments, which is why slots and directions have
  // their own small wrappers above. A new operation needs a row here before it can be called by
  // name, and a changed string breaks whoever calls the old one.
  return invokeFrom<C>(*this, op,
                       {{"openCustomize", &C::openCustomize},
                        {"successcloseCustomize", &C::successcloseCustomize},
                        {"closeCustomize", &C::closeCustomize},
                        {"bluepivotStart", &C::bluepivotStart},
                        {"blueguardStart", &C::blueguardStart},
                        {"redpivotStart", &C::redpivotStart},
                        {"redguardStart", &C::redguardStart},
                        {"sirabluepivot", &C::sirabluepivot},
                        {"sirablueguard", &C::sirablueguard},
                        {"siraredpivot", &C::siraredpivot},
                        {"siraredguard", &C::siraredguard},
                        {"sirabluepivot2", &C::sirabluepivot2},
                        {"sirablueguard2", &C::sirablueguard2},
                        {"siraredpivot2", &C::siraredpivot2},
                        {"siraredguard2", &C::siraredguard2},
                        {"bluepivot", &C::bluepivot},
                        {"blueguard", &C::blueguard},
                        {"redpivot", &C::redpivot},
                        {"redguard", &C::redguard},
                        {"bluepivotRight", &C::bluepivotRight},
                        {"bluepivotLeft", &C::bluepivotLeft},
                        {"blueguardRight", &C::blueguardRight},
                        {"blueguardLeft", &C::blueguardLeft},
                        {"redpivotRight", &C::redpivotRight},
                        {"redpivotLeft", &C::redpivotLeft},
                        {"redguardRight", &C::redguardRight},
                        {"redguardLeft", &C::redguardLeft},
                        {"RedCustomPanelIn", &C::RedCustomPanelIn},
                        {"RedCustomPanelOut", &C::RedCustomPanelOut},
                        {"BlueCustomPanelIn", &C::BlueCustomPanelIn},
                        {"BlueCustomPanelOut", &C::BlueCustomPanelOut},
                        {"randomCustFormsNormal", &C::randomCustFormsNormal},
                        {"randomCustFormsTournament", &C::randomCustFormsTournament},
                        {"randomCustFormsMulti", &C::randomCustFormsMulti},
                        {"blueHairRight", &C::blueHairRight},
                        {"blueHairLeft", &C::blueHairLeft},
                        {"blueShirtRight", &C::blueShirtRight},
                        {"blueShirtLeft", &C::blueShirtLeft},
                        {"blueShoesRight", &C::blueShoesRight},
                        {"blueShoesLeft", &C::blueShoesLeft},
                        {"redHairRight", &C::redHairRight},
                        {"redHairLeft", &C::redHairLeft},
                        {"redShirtRight", &C::redShirtRight},
                        {"redShirtLeft", &C::redShirtLeft},
                        {"redShoesRight", &C::redShoesRight},
                        {"redShoesLeft", &C::redShoesLeft},
                        {"StartOutfitControl", &C::StartOutfitControl},
                        {"formakontrol", &C::formakontrol},
                        {"BuyFormbluepivot", &C::BuyFormbluepivot},
                        {"BuyFormblueguard", &C::BuyFormblueguard},
                        {"BuyFormredpivot", &C::BuyFormredpivot},
                        {"BuyFormredguard", &C::BuyFormredguard},
                        {"askBuyFormbluepivot", &C::askBuyFormbluepivot},
                        {"askBuyFormblueguard", &C::askBuyFormblueguard},
                        {"askBuyFormredpivot", &C::askBuyFormredpivot},
                        {"askBuyFormredguard", &C::askBuyFormredguard},
                        {"buyFormConfirmYes", &C::buyFormConfirmYes},
                        {"buyFormConfirmNo", &C::buyFormConfirmNo},
                        {"bluepivot_StatusBuy", &C::bluepivot_StatusBuy},
                        {"blueguard_StatusBuy", &C::blueguard_StatusBuy},
                        {"redpivot_StatusBuy", &C::redpivot_StatusBuy},
                        {"redguard_StatusBuy", &C::redguard_StatusBuy},
                        {"powerUpButtonRight", &C::powerUpButtonRight},
                        {"powerUpButtonLeft", &C::powerUpButtonLeft},
                        {"WeatherButtonRight", &C::WeatherButtonRight},
                        {"WeatherButtonLeft", &C::WeatherButtonLeft},
                        {"backgroundButtonRight", &C::backgroundButtonRight},
                        {"backgroundButtonLeft", &C::backgroundButtonLeft},
                        {"MatchSettingsPanelPanelIn", &C::MatchSettingsPanelPanelIn},
                        {"MatchSettingsPanelPanelOut", &C::MatchSettingsPanelPanelOut}});
}

}  // namespace tv
