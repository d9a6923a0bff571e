/*
 * Builds the screens where players choose outfits and match settings, with the gold dialogs and
 * the 3D preview figures. buildCustomizeUi creates the widgets under "UI Root" and stores pointers
 * to them in Customization, MatchRules and MainScript, which other code then shows, hides and
 * fills. Buttons hold no callback: each names a target object and an operation string, so those
 * strings must match what the target answers to. PreviewStage keeps the figures in front of the
 * active camera while one is showing. openScreenForPicture drives the finished screens through the
 * same components, so it needs buildCustomizeUi to have run first.
 */
#include "content/CustomizeUi.h"

#include "content/OnlineUi.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/BodyTuning.h"
#include "content/DataFile.h"
#include "content/Forms.h"
#include "content/GameLoader.h"
#include "content/Looks.h"
#include "content/UiParts.h"
#include "customization/Customization.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/paint2d.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "rules/MatchRules.h"

namespace tv {

namespace {

using namespace uiparts;

// A touch darker than the menu's plates: a dialog dims the screen behind it.
const Color kDim{0.08f, 0.1f, 0.15f, 0.82f};
const Color kGold{1.0f, 0.86f, 0.3f, 1.0f};
// Dimming reaches past the canvas, over the 3D picture on either side of a wide screen.
constexpr Vec2 kDimSize{kCanvasWidth * 3.0f, kCanvasHeight * 3.0f};

// The order is blue keeper, blue striker, red keeper, red striker, as for the body indices. Code
// below relies on it: an index of 2 or more means red, and an even index means keeper. The strings
// also become parts of object names and button operations, such as "bluepivotLeft", so changing
// one changes what its buttons send.
const char* const kSlots[4] = {"bluepivot", "blueguard", "redpivot", "redguard"};
const char* const kTabTitles[4] = {"BLUE KEEPER", "BLUE STRIKER", "RED KEEPER", "RED STRIKER"};

// A gold balance: a coin and the number, the label registered as one of the gold labels.
void goldBar(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos,
             MainScript& main) {
  // The coin and number are children of the plate, so they move and hide with it. The "0" is a
  // starting text; the label joins goldBarLabels so that the balance can be written to it later
  // together with the others.
  GameObject& bar = backdrop(scene, name, parent, pos, {230, 58}, Color(0, 0, 0, 0.45f), 29);
  sprite(scene, name + "Coin", &bar, {-84, 0, 0}, {44, 44}, "gold1");
  Label& amount = textLabel(scene, name + "Label", &bar, {18, 0, 0}, "0", 32, kGold, 160);
  amount.alignment = TextAlignment::Left;
  main.goldBarLabels.push_back(&amount.gameObject());
}

// ---- Preview figures ----

GameObject& previewFigure(Scene& scene, const BodyTuning& d, const std::string& slot,
                          GameObject** model) {
  // Two levels are needed: the stage moves and turns the outer object, while the inner one, named
  // with a trailing underscore, holds the blocks and is what gets dressed. The figure starts
  // hidden, so later searches by name must include inactive objects.
  GameObject& figure = scene.create("dummy" + slot);
  GameObject& m = scene.create("dummy" + slot + "_", &figure);
  figureBlocks(scene, d, "dummy" + slot, m);
  figure.setActive(false);
  *model = &m;
  return figure;
}

// Puts every figure on the view axis of the camera, its feet on one level, turned to face it.
const Camera* activeCamera(const Scene& scene) {
  // Among enabled cameras the one with the highest depth wins. The comparison is strict, so of two
  // cameras with equal depth the first one found is kept. The result is null when no tagged camera
  // is active.
  const Camera* best = nullptr;
  for (GameObject* o : scene.findGameObjectsWithTag("MainCamera")) {
    auto* c = o->getComponent<Camera>();
    if (c && c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
  }
  return best;
}

}  // namespace

// A figure of blocks like a player's body, drawn only: no bodies, no colliders. The form's
// dressing finds its parts by the same names as a pitch body's.
GameObject& figureBlocks(Scene& scene, const BodyTuning& d, const std::string& prefix,
                         GameObject& holder, bool overUi) {
  // The main part is drawn by the mesh object itself, and the other parts hang directly under it
  // rather than under their parent part. That works because each part's centre is given relative
  // to the body's root, so nesting them would add the offsets twice.
  GameObject& mesh = scene.create("Base_mesh", &holder);
  for (const BodyPartData& p : d.parts) {
    GameObject* part = &mesh;
    if (!p.parent.empty()) {
      // The head carries no prefix, just as on a pitch body. Dressing looks parts up by these
      // names, so the two naming rules must change together.
      part = &scene.create(p.part == "Head" ? "Head_jnt" : prefix + p.part + "_jnt", &mesh);
      part->transform().setLocalPosition(p.center);
    }
    auto& r = part->addComponent<MeshRenderer>();
    r.size = p.size;
    r.overUi = overUi;
    // The mesh object stays at the body's root, so the main block is shifted through the
    // renderer's centre. Moving the object instead would drag the other parts along with it.
    if (p.parent.empty()) r.center = p.center;
  }
  return mesh;
}

// While no figure shows (all through a match) there is nothing to keep in front of the camera.
void PreviewStage::lateUpdate() {
  // One visible figure is enough to place them all, hidden ones included, so a figure that is
  // switched on next already stands in position. Running in lateUpdate lets the camera finish its
  // own move for the frame first, if it moves in update.
  for (GameObject* f : figures)
    if (f && f->activeInHierarchy()) return place();
}

void PreviewStage::place() {
  const Camera* cam = activeCamera(scene());
  if (!cam) return;
  const Transform& view = cam->transform();
  // Half the view's height at distance 1. With a field of view of 60 degrees this is tan(30),
  // about 0.577.
  const float halfView = std::tan(cam->fieldOfView * 0.5f * kDeg2Rad);
  // Solves for the distance at which figureHeight fills the share screenShare of the view's
  // height. For example, a height of 1.4 at a share of 0.5 and 60 degrees gives 1.4 / (0.5 * 2 *
  // 0.577), about 2.4 units. A narrower view moves the figures further off, so they look equally
  // large through each camera. screenShare must not be 0.
  const float distance = figureHeight / (screenShare * 2.0f * halfView);
  const Vec3 eye = view.position();
  // Canvas units to world units at the figures' distance: the canvas height fills the view.
  const float perUnit = distance * halfView / (kCanvasHeight * 0.5f);
  for (size_t i = 0; i < figures.size(); ++i) {
    GameObject* f = figures[i];
    if (!f) continue;
    // Parked figures stand far away from every camera until they are brought home.
    if (glm::length(f->transform().position() - eye) > 200.0f) continue;
    // By default the figure's middle, 0.33 above its root, sits a little below the view's middle.
    const Vec2 spot = i < spots.size() ? spots[i] : Vec2(0.0f, -kCanvasHeight * 0.04f);
    // The spot is an offset in canvas units along the camera's own right and up axes, so a figure
    // stays at the same place on the screen however the camera is tilted.
    const Vec3 centre = eye + view.forward() * distance + view.right() * (spot.x * perUnit) +
                        view.up() * (spot.y * perUnit);
    // The step from middle to feet goes straight down in the world and not along the camera's up
    // axis, since the figure itself is kept upright.
    const Vec3 root = centre - Vec3(0.0f, 0.33f, 0.0f);
    const Vec3 toEye = eye - root;
    // A figure faces +z at yaw 0, so atan2 of x over z turns it to the eye: an eye straight along
    // +x gives 90 degrees. The extra turn is added on top, which lets a figure be rotated without
    // losing its place.
    const float yaw = std::atan2(toEye.x, toEye.z) * kRad2Deg + turn;
    f->transform().setPosition(root);
    // Pitch and roll are set to 0, so the figure stands upright even when the camera looks down at
    // it.
    f->transform().setEulerAngles({0.0f, yaw, 0.0f});
  }
}

namespace {

// Copies the form textures and colours into Customization and gives it the function that dresses a
// model. "FormLibrary" and its FormTextures component must exist by now, as the pointers are used
// without a check.
void wireForms(Scene& scene, Customization& c) {
  auto* forms = scene.findIncludingInactive("FormLibrary")->getComponent<FormTextures>();
  c.Blue_formalar = forms->Blue_formalar;
  c.Red_forma1 = forms->Red_forma1;
  // The list is cleared before it is filled, so building again does not double it. Its entries
  // keep the order of the styles, which makes a form's number the index of its colours.
  c.formColors.clear();
  for (const FormStyle& st : forms->styles) c.formColors.push_back({st.primary, st.secondary});
  c.redFormColors = {forms->redStyle.primary, forms->redStyle.secondary};
  wireLooks(scene.requireIncludingInactive("LookLibrary").require<LookLibrary>(), c);
  // The lambda keeps a plain pointer to the library's component, so that component has to live for
  // as long as models can be dressed.
  c.dressModel = [forms](GameObject& model, const TexturePtr& form) {
    // The red style is the fallback for a texture that is not in the blue list. A texture found
    // there lends its position to styles, so the two lists must run in parallel: the third texture
    // is worn with styles[2].
    FormStyle style = forms->redStyle;
    const auto& list = forms->Blue_formalar;
    const auto it = std::find(list.begin(), list.end(), form);
    if (it != list.end()) style = forms->styles[static_cast<size_t>(it - list.begin())];
    // Red bodies face down the pitch; blue bodies and the preview figures face +z.
    const bool faces = model.tag().rfind("player2", 0) != 0;
    wearForm(model, style, form, faces);
  };
}

// The team's looks on its plate: hair, shirt print and boots, each between two arrows with its
// number; the rows show with the team's backdrop, so a tab shows its own side's looks.
void lookRows(Scene& scene, Customization& c) {
  // These words are joined to the side to form object names and operations, such as "blueHairLeft"
  // and "redShoesRight". The titles are display text and can be changed freely.
  const char* const items[3] = {"Hair", "Shirt", "Shoes"};
  const char* const titles[3] = {"HAIR", "SHIRT", "SHOES"};
  for (int team = 0; team < 2; ++team) {
    const bool red = team == 1;
    // Both team backdrops are dereferenced here, so they must have been created before the rows
    // are added.
    GameObject& bg = *(red ? c.BackgroundRed : c.BackgroundBlue);
    const std::string side = red ? "red" : "blue";
    for (int i = 0; i < 3; ++i) {
      const float y = 200.0f - 76.0f * static_cast<float>(i);
      const std::string base = side + items[i];
      Label& t =
          textLabel(scene, base + "Title", &bg, {278, y, 0}, titles[i], 28, Color(1.0f), 0.0f);
      t.alignment = TextAlignment::Left;
      button(scene, base + "LeftButton", &bg, {448, y, 0}, {62, 62}, "MainObj", base + "Left",
             {kDim, nullptr, 0, "iconArrowLeft"});
      Label& n = textLabel(scene, base + "Counter", &bg, {522, y, 0}, "1 / 1", 24, kGold);
      button(scene, base + "RightButton", &bg, {596, y, 0}, {62, 62}, "MainObj", base + "Right",
             {kDim, nullptr, 0, "iconArrowRight"});
      // The counters lie in one list, three per team: hair, shirt and shoes of blue at 0 to 2, of
      // red at 3 to 5. Red shoes, for example, land at 1 * 3 + 2 = 5.
      c.lookCounters[static_cast<size_t>(team) * 3 + static_cast<size_t>(i)] = &n.gameObject();
    }
  }
}

void buildOutfitScreen(Scene& scene, const BodyTuning& d, GameObject& root, MainScript& main,
                       Customization& c) {
  GameObject& screen = panel(scene, "blueCustPanel", &root, Vec3(0.0f), 0.0f);
  screen.setActive(false);
  c.blueCustPanel = &screen;

  // The team plates down both sides; the middle stays clear for the 3D figure.
  for (int team = 0; team < 2; ++team) {
    const bool red = team == 1;
    GameObject& bg = panel(scene, red ? "BackgroundRed" : "BackgroundBlue", &screen);
    const Color tint = red ? Color(0.36f, 0.07f, 0.07f, 1.0f) : Color(0.06f, 0.14f, 0.4f, 1.0f);
    const std::string base = red ? "red" : "blue";
    // Each side plate is 390 wide on the canvas plus 1200 more beyond its edge. The left one is
    // centred at -1045 with a width of 1590 and so spans -1840 to -250; the right one mirrors it.
    // The 500 wide plate on top closes the gap between -250 and 250.
    backdrop(scene, base + "PlateLeft", &bg, {-445 - 600, 0, 0}, {390 + 1200, 2000}, tint);
    backdrop(scene, base + "PlateRight", &bg, {445 + 600, 0, 0}, {390 + 1200, 2000}, tint);
    backdrop(scene, base + "PlateTop", &bg, {0, 330, 0}, {500, 100}, tint);
    label(scene, base + "TeamTitle", &bg, {445, 290, 0}, red ? "RED TEAM" : "BLUE TEAM", 40,
          red ? Color(1.0f, 0.72f, 0.66f, 1.0f) : Color(0.66f, 0.82f, 1.0f, 1.0f));
    // Both backdrops start hidden, as showing the two at once would lay one team's plates over the
    // other's.
    bg.setActive(false);
    (red ? c.BackgroundRed : c.BackgroundBlue) = &bg;
  }

  // The back button is the back key: it closes the screen the way the key does.
  button(scene, "customizeBackButton", &screen, {-590, 310, 0}, {72, 72}, "MainObj",
         "backKeyFunction", {kSlate, nullptr, 0, "iconBack"});
  label(scene, "customizeHeading", &screen, {-420, 312, 0}, "OUTFITS", 40, kGold);
  goldBar(scene, "customizeGoldBar", &screen, {-445, 236, 0}, main);

  // These tables hold the addresses of the fields to fill, so one loop can build all four players'
  // widgets. Each table follows the order of kSlots; two entries swapped in one of them would, for
  // instance, attach one player's price to another's buy button.
  GameObject** tabs[4] = {&c.bluepivotTab, &c.blueguardTab, &c.redpivotTab, &c.redguardTab};
  GameObject** arrows[4] = {&c.bluepivotChangeArrows, &c.blueguardChangeArrows,
                            &c.redpivotChangeArrows, &c.redguardChangeArrows};
  GameObject** counters[4] = {&c.bluepivot_Counterform, &c.blueguard_Counterform,
                              &c.redpivot_Counterform, &c.redguard_Counterform};
  GameObject** titles[4] = {&c.customizemainlabel, &c.customizemainlabel2, &c.customizemainlabel3,
                            &c.customizemainlabel4};
  GameObject** buys[4] = {&c.BUYCURRENTFORMbluepivot, &c.BUYCURRENTFORMblueguard,
                          &c.BUYCURRENTFORMredpivot, &c.BUYCURRENTFORMredguard};
  GameObject** prices[4] = {&c.priceBUYCURRENTFORMbluepivot, &c.priceBUYCURRENTFORMblueguard,
                            &c.priceBUYCURRENTFORMredpivot, &c.priceBUYCURRENTFORMredguard};
  GameObject** figures[4] = {&c.dummybluepivot, &c.dummyblueguard, &c.dummyredpivot,
                             &c.dummyredguard};
  GameObject** models[4] = {&c.dummybluepivot_, &c.dummyblueguard_, &c.dummyredpivot_,
                            &c.dummyredguard_};
  GameObject** reals[4] = {&c.dummybluepivot_Real, &c.dummyblueguard_Real, &c.dummyredpivot_Real,
                           &c.dummyredguard_Real};
  const char* const bodies[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};

  // One plate under the counters: one counter shows at a time.
  backdrop(scene, "customizeCounterPlate", &screen, {0, -292, 0}, {170, 54}, Color(0, 0, 0, 0.5f),
           27);
  auto& stage = scene.create("CustomizeStage").addComponent<PreviewStage>();
  for (int s = 0; s < 4; ++s) {
    const std::string slot = kSlots[s];
    const bool red = s >= 2;
    // The tabs stack downwards in steps of 88, at y = 140, 52, -36 and -124.
    GameObject& tab = button(scene, slot + "Tab", &screen, {-445, 140.0f - 88.0f * s, 0}, {320, 74},
                             "MainObj", slot, {red ? kRed : kBlue, kTabTitles[s], 30});
    tab.setActive(false);
    *tabs[s] = &tab;

    // Title above the figure, arrows either side of it; one group shows at a time.
    GameObject& group = panel(scene, slot + "ChangeArrows", &screen);
    *titles[s] = &label(
        scene,
        s == 0 ? std::string("customizemainlabel") : "customizemainlabel" + std::to_string(s + 1),
        &group, {0, 318, 0}, s % 2 == 0 ? "GOAL KEEPER" : "STRIKER", 44);
    button(scene, slot + "LeftButton", &group, {-185, 10, 0}, {86, 120}, "MainObj", slot + "Left",
           {kDim, nullptr, 0, "iconArrowLeft"});
    button(scene, slot + "RightButton", &group, {185, 10, 0}, {86, 120}, "MainObj", slot + "Right",
           {kDim, nullptr, 0, "iconArrowRight"});
    group.setActive(false);
    *arrows[s] = &group;
    // The four counters share one spot on the plate, so at most one should be active at a time.
    Label& count = textLabel(scene, slot + "_Counterform", &screen, {0, -292, 0}, "1 / 40", 32);
    count.gameObject().setActive(false);
    *counters[s] = &count.gameObject();

    // Buy button with the lock and the price; it stands where the ready button stands.
    GameObject& buy = button(scene, "BUYCURRENTFORM" + slot, &screen, {445, -200, 0}, {330, 130},
                             "MainObj", "askBuyForm" + slot, {kOrange});
    sprite(scene, "BUYCURRENTFORM" + slot + "Lock", &buy, {-120, 22, 0}, {46, 46}, "iconLock");
    label(scene, "BUYCURRENTFORM" + slot + "Text", &buy, {10, 26, 0}, "BUY FORM", 34);
    sprite(scene, "BUYCURRENTFORM" + slot + "Coin", &buy, {-44, -30, 0}, {38, 38}, "gold1");
    // The price starts empty and is aligned left, so the figure begins beside the coin whatever
    // its number of digits.
    Label& price =
        textLabel(scene, "priceBUYCURRENTFORM" + slot, &buy, {36, -30, 0}, "", 34, kGold, 130);
    price.alignment = TextAlignment::Left;
    buy.setActive(false);
    *buys[s] = &buy;
    *prices[s] = &price.gameObject();

    // This writes the model pointer that the next line dereferences, so the look parts cannot be
    // added earlier.
    previewFigure(scene, d, slot, models[s]);
    // The number passed after the side is 1 for a keeper and 2 for a striker: slot 2, the red
    // keeper, gives 2 % 2 + 1 = 1.
    addLookParts(**models[s], "dummy" + slot, red, s % 2 + 1, true);
    *figures[s] = scene.findIncludingInactive("dummy" + slot);
    // The position in this list is also the index into the stage's spots, so figures must be added
    // in slot order.
    stage.figures.push_back(*figures[s]);
    *reals[s] = scene.findIncludingInactive(bodies[s]);
  }
  // place() moves hidden figures too, but it returns early when there is no active camera. The
  // cameras must therefore exist before this screen is built, or the figures stay where they were
  // created.
  stage.place();  // the figures stand in place before start-up records their home positions

  // Two ready buttons lie on the same spot and send the same operation; which one is shown tells
  // one-player from two-player play. The buy buttons use that spot as well.
  c._1playerStartButton =
      &button(scene, "_1playerStartButton", &screen, {445, -200, 0}, {330, 110},
              "MainMenuButtonsPanel", "readyToGoMatchSettingsScreen", {kGreen, "READY", 40});
  c._2playersStartButton =
      &button(scene, "_2playersStartButton", &screen, {445, -200, 0}, {330, 110},
              "MainMenuButtonsPanel", "readyToGoMatchSettingsScreen", {kGreen, "READY", 40});
  c._1playerStartButton->setActive(false);
  c._2playersStartButton->setActive(false);
  label(scene, "customizeHint", &screen, {445, -40, 0},
        "A form for each player; hair, shirt print and shoes for the whole team", 24,
        Color(1, 1, 1, 0.85f), 340);
  // The rows come last because they are attached to the backdrops made at the top of this
  // function.
  lookRows(scene, c);
}

// One option row: its name, the value between two arrows.
void optionRow(Scene& scene, GameObject& parent, const std::string& name, const char* title,
               float y, const char* right, const char* left, std::vector<GameObject*>& texts) {
  // Mind the parameter order: the operation of the right arrow comes before that of the left one.
  // Callers that swap them get arrows that step the wrong way.
  Label& t = textLabel(scene, name + "Title", &parent, {-150, y, 0}, title, 34, Color(1.0f), 260);
  t.alignment = TextAlignment::Left;
  button(scene, name + "LeftButton", &parent, {40, y, 0}, {64, 64}, "MainObj", left,
         {kSlate, nullptr, 0, "iconArrowLeft"});
  // The value label starts empty and is appended to the caller's list, so an option can be shown
  // in several places and updated by walking that list.
  texts.push_back(&label(scene, name + "Value", &parent, {180, y, 0}, "", 34, kGold));
  button(scene, name + "RightButton", &parent, {320, y, 0}, {64, 64}, "MainObj", right,
         {kSlate, nullptr, 0, "iconArrowRight"});
}

// Fills the label lists of two owners: power-ups and weather belong to Customization, rules and
// the computer's level to MatchRules.
void buildMatchSettings(Scene& scene, GameObject& root, Customization& c, MatchRules& rules) {
  GameObject& settings = panel(scene, "MatchSettingsPanel", &root, {0, 24.00032f, 0}, 0.0f);
  touchDim(scene, "matchSettingsDim", &settings, kDimSize, Color(0, 0, 0, 0.6f));
  backdrop(scene, "matchSettingsPlate", &settings, {0, -14, 0}, {760, 640}, kDim, 28);
  label(scene, "matchSettingsTitle", &settings, {0, 256, 0}, "MATCH SETTINGS", 44, kGold);
  // Its back button is the back key: closing the panel reopens the outfit screen of the path.
  button(scene, "matchSettingsBackButton", &settings, {-320, 256, 0}, {64, 64}, "MainObj",
         "backKeyFunction", {kSlate, nullptr, 0, "iconBack"});
  optionRow(scene, settings, "powerUp", "POWER-UPS", 176, "powerUpButtonRight", "powerUpButtonLeft",
            c.powerUpTexts);
  optionRow(scene, settings, "weather", "WEATHER", 100, "WeatherButtonRight", "WeatherButtonLeft",
            c.weatherTexts);
  // The rule set, with one line saying what it changes.
  optionRow(scene, settings, "rules", "RULES", 24, "rulesButtonRight", "rulesButtonLeft",
            rules.rulesTexts);
  rules.rulesNote =
      &label(scene, "rulesNote", &settings, {0, -22, 0}, "", 22, Color(1, 1, 1, 0.8f), 700);
  // The computer's level: one-player and tournament matches only, so its row hides otherwise.
  GameObject& cpuRow = panel(scene, "cpuLevelRow", &settings);
  optionRow(scene, cpuRow, "cpuLevel", "CPU", -72, "cpuLevelButtonRight", "cpuLevelButtonLeft",
            rules.cpuTexts);
  rules.cpuNote =
      &label(scene, "cpuLevelNote", &cpuRow, {0, -118, 0}, "", 22, Color(1, 1, 1, 0.8f), 700);
  rules.cpuRow = &cpuRow;
  // The summary beside the start button repeats both options.
  Label& sum = textLabel(scene, "matchSettingsSummaryPowerUps", &settings, {-150, -166, 0},
                         "POWER-UPS", 22, Color(1, 1, 1, 0.7f));
  sum.alignment = TextAlignment::Right;
  // The fixed width gives the right-aligned text an edge to end at, which keeps the name next to
  // its value.
  sum.size = {160, 0};
  // This is appended behind the label that optionRow added above, so the row's value comes before
  // the summary's in the list.
  c.powerUpTexts.push_back(
      &label(scene, "matchSettingsSummaryPowerUpsValue", &settings, {-30, -166, 0}, "", 22, kGold));
  Label& sumW = textLabel(scene, "matchSettingsSummaryWeather", &settings, {90, -166, 0}, "WEATHER",
                          22, Color(1, 1, 1, 0.7f));
  sumW.alignment = TextAlignment::Right;
  sumW.size = {140, 0};
  c.weatherTexts.push_back(
      &label(scene, "matchSettingsSummaryWeatherValue", &settings, {220, -166, 0}, "", 22, kGold));
  // The start button is answered by "MainMenuButtonsPanel", unlike the arrows and the back button,
  // which go to "MainObj".
  button(scene, "matchSettingsStartButton", &settings, {0, -240, 0}, {330, 96},
         "MainMenuButtonsPanel", "StartAfterMatchSettings", {kGreen, "START", 40});
  settings.setActive(false);
  c.MatchSettingsPanel = &settings;
}

// A gold dialog: the message, a close button, and the video offer of the rewarded adverts.
GameObject& goldDialog(Scene& scene, GameObject& root, const char* name, const char* title,
                       const char* message, const char* closeOperation) {
  GameObject& d = panel(scene, name, &root, Vec3(0.0f), 0.0f);
  // Child names are built from the dialog's name, and the purchase question below finds its close
  // button and message by them. Changing a suffix here breaks those lookups.
  const std::string base(name);
  touchDim(scene, base + "Dim", &d, kDimSize, Color(0, 0, 0, 0.6f));
  backdrop(scene, base + "Plate", &d, {0, 0, 0}, {700, 380}, kDim, 28);
  sprite(scene, base + "Coin", &d, {0, 120, 0}, {84, 84}, "gold1");
  label(scene, base + "Title", &d, {0, 48, 0}, title, 44, kGold);
  label(scene, base + "Text", &d, {0, -20, 0}, message, 28, Color(1, 1, 1, 0.9f), 600);
  button(scene, base + "CloseButton", &d, {0, -120, 0}, {280, 80}, "MainObj", closeOperation,
         {kSlate, "CLOSE", 34});
  d.setActive(false);
  return d;
}

}  // namespace

// Requires Customization and MatchRules on the main script's object, and "UI Root", "FormLibrary"
// and "LookLibrary" in the scene. They are dereferenced or required here, so this has to run after
// they are built.
void buildCustomizeUi(Scene& scene, const GameData& data, MainScript& main) {
  Customization& c = *main.gameObject().getComponent<Customization>();
  c.m = &main;
  wireForms(scene, c);
  const std::vector<int>& prices = data.shop.prices;
  // The number list gets its length here with zeros in it, while the text list below receives the
  // prices. Prices of 0 and 50 give {0, 0} and {"0", "50"}, with the form's number as the index
  // into both.
  c.formaFiyatListesiGoldint.assign(prices.size(), 0);  // form 0 keeps 0: it is never sold
  c.formaFiyatListesiGold.clear();
  for (int p : prices) c.formaFiyatListesiGold.push_back(std::to_string(p));
  c.oppFoundedForms1.assign(8, 0);  // room for every opponent an online search offers
  c.oppFoundedForms2.assign(8, 0);
  // The curves are taken from the main script as they are now, so they must be set there before
  // this call.
  c.easeCurveIn = main.easeCurveIn;
  c.easeCurveOut = main.easeCurveOut;

  GameObject& root = *scene.findIncludingInactive("UI Root");
  buildOutfitScreen(scene, data.bodies, root, main, c);
  buildMatchSettings(scene, root, c, main.gameObject().require<MatchRules>());
  main.insuffPanel =
      &goldDialog(scene, root, "insuffPanel", "NOT ENOUGH GOLD",
                  "Win matches or claim your rewards to earn more gold.", "insuffGoldClose");
  main.insuffGoldinFormPanel = &goldDialog(
      scene, root, "insuffGoldinFormPanel", "NOT ENOUGH GOLD",
      "This form costs more gold than you have. Win matches to earn more.", "insuffGold_formClose");
  main.clickGoldPanel = &goldDialog(scene, root, "clickGoldPanel", "GOLD",
                                    "You need more gold for the next match.", "inGoldPanelClose");
  // A form is bought only after this question, as the gold dialogs ask before a video.
  GameObject& ask =
      goldDialog(scene, root, "buyConfirmPanel", "BUY THIS FORM?", "", "buyFormConfirmNo");
  // Moves the dialog's single centred button aside to make room for a second one. Both are 280
  // wide, so at 160 and -160 they span 20 to 300 and -300 to -20, leaving a gap of 40.
  scene.requireIncludingInactive("buyConfirmPanelCloseButton")
      .transform()
      .setLocalPosition({160, -120, 0});
  scene.requireIncludingInactive("buyConfirmPanelCloseButtonText").require<Label>().text = "CANCEL";
  button(scene, "buyConfirmPanelBuyButton", &ask, {-160, -120, 0}, {280, 80}, "MainObj",
         "buyFormConfirmYes", {kGreen, "BUY", 34});
  c.buyConfirmPanel = &ask;
  // The dialog was built with an empty message; its label is kept so that the question can be
  // filled in for the form at hand.
  c.buyConfirmText = scene.findIncludingInactive("buyConfirmPanelText");

  // The weather objects are looked up by name, so they must already be in the scene; a search that
  // finds nothing leaves the pointer null.
  main.rainObj = scene.findIncludingInactive("rainObj");
  main.snowObj = scene.findIncludingInactive("snowObj");
}

// ---- Sprites ----

std::vector<SpriteCell> customizeSprites() {
  using P = Vec2;
  // Shapes are given as distance functions over a unit square with y growing downwards, so the
  // same drawing works at whatever cell size is chosen.
  std::vector<SpriteCell> cells;
  cells.push_back(
      {"iconArrowLeft", 96, 96, [](Painter& p) {
         // Two thick strokes meet at (0.34, 0.5) to form the arrow's tip. The right arrow is its
         // mirror image: each x becomes 1 - x, so 0.34 turns into 0.66.
         p.fill([](P q) { return sdSegment(q, P(0.62f, 0.22f), P(0.34f, 0.5f), 0.08f); },
                Color(1.0f));
         p.fill([](P q) { return sdSegment(q, P(0.34f, 0.5f), P(0.62f, 0.78f), 0.08f); },
                Color(1.0f));
       }});
  cells.push_back(
      {"iconArrowRight", 96, 96, [](Painter& p) {
         p.fill([](P q) { return sdSegment(q, P(0.38f, 0.22f), P(0.66f, 0.5f), 0.08f); },
                Color(1.0f));
         p.fill([](P q) { return sdSegment(q, P(0.66f, 0.5f), P(0.38f, 0.78f), 0.08f); },
                Color(1.0f));
       }});
  cells.push_back({"iconLock", 96, 96, [](Painter& p) {
                     // Taking the larger of two distances keeps what lies inside both shapes: here
                     // the ring, cut off below y = 0.45, where the lock's body takes over.
                     p.fill(
                         [](P q) {
                           // The shackle: the upper half of a ring.
                           return std::max(sdRing(q, P(0.5f, 0.4f), 0.2f, 0.06f), q.y - 0.45f);
                         },
                         Color(1.0f));
                     p.fill([](P q) { return sdBox(q, P(0.5f, 0.64f), P(0.28f, 0.2f), 0.05f); },
                            Color(1.0f));
                     // The keyhole comes after the body, since a later fill paints over an earlier
                     // one.
                     p.fill([](P q) { return sdCircle(q, P(0.5f, 0.62f), 0.05f); },
                            Color(0.2f, 0.2f, 0.2f, 1.0f));
                   }});
  return cells;
}

// ---- Pictures of the screens ----

bool openScreenForPicture(Scene& scene, std::string_view name) {
  // Returns false when the main object or one of its two components is missing, before anything is
  // changed.
  GameObject* mainObj = scene.findIncludingInactive("MainObj");
  auto* main = mainObj ? mainObj->getComponent<MainScript>() : nullptr;
  auto* c = mainObj ? mainObj->getComponent<Customization>() : nullptr;
  if (!main || !c) return false;
  // The pictures are set up through the game's own preferences, so opening one overwrites stored
  // values such as the weather, the gold or the selected tab.
  Prefs& prefs = scene.engine().prefs();
  auto openOutfits = [&](bool onePlayer) {
    if (main->MainMenuButtonsPanel_) main->MainMenuButtonsPanel_->setActive(false);
    c->currentStartStatus = onePlayer ? "1" : "2";
    prefs.set(keys::sira_customizePanel, onePlayer ? 0 : 2);
    // The current forms are copied to the second set of keys before openCustomize runs, so both
    // sets agree when the screen opens.
    prefs.set(keys::sira_bluepivot2, prefs.get(keys::sira_bluepivot));
    prefs.set(keys::sira_blueguard2, prefs.get(keys::sira_blueguard));
    prefs.set(keys::sira_redpivot2, prefs.get(keys::sira_redpivot));
    prefs.set(keys::sira_redguard2, prefs.get(keys::sira_redguard));
    c->blueCustPanel->setActive(true);
    scene.engine().tweens().uiAlpha(*c->blueCustPanel, 1.0f, 0.1f);
    c->openCustomize();
    // The ready buttons are set after openCustomize, so this choice holds whatever that call did
    // to them.
    c->_1playerStartButton->setActive(onePlayer);
    c->_2playersStartButton->setActive(!onePlayer);
  };
  if (name == "outfits1p") {
    openOutfits(true);
  } else if (name == "outfits2p") {
    openOutfits(false);
  } else if (name == "locked" || name == "nogold") {
    openOutfits(true);
    // Five steps reach form 5 when the stored form is 0; from another form they end elsewhere.
    for (int i = 0; i < 5; ++i) c->bluepivotRight();  // form 5, a chevron
    if (name == "nogold") {
      // The balance is stored first and the labels refreshed next, so the gold bar shows 20 when
      // the purchase is tried. The purchase is called directly, without the confirmation dialog.
      prefs.set(keys::currentGold_, 20);
      main->refreshGoldLabels();
      c->BuyFormbluepivot();
    }
  } else if (name == "settings") {
    if (main->MainMenuButtonsPanel_) main->MainMenuButtonsPanel_->setActive(false);
    c->MatchSettingsPanelPanelIn();
  } else if (openOnlineScreenForPicture(scene, name)) {
  } else if (name == "rain" || name == "snow") {
    // The weather is stored as 1 for rain and 2 for snow, and it must be written before the
    // settings are initialised from it.
    prefs.set(keys::weatherStatus_, name == "rain" ? 1 : 2);
    main->matchSettingsInitialize();
  } else {
    // Reached when no branch takes the name, including the online screens, which are asked before
    // rain and snow.
    return false;
  }
  return true;
}

}  // namespace tv
