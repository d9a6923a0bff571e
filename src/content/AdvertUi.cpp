#include "content/AdvertUi.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/AdManager_RewardedVideo.h"
#include "ads/adsManager.h"
#include "ads/morvax_ads.h"
#include "content/AdsData.h"
#include "content/UiParts.h"
#include "match/MainScript.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace tv {

using namespace uiparts;

namespace {

const Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
const Color kPlate{0.08f, 0.1f, 0.15f, 0.96f};
const Color kDusk{0.23f, 0.37f, 0.78f, 1.0f};  // the advert's sky above its picture
const Vec2 kEverywhere{kCanvasWidth * 3.0f, kCanvasHeight * 3.0f};
constexpr int kPlanks = 8;

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }
float easeOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

void setAlpha(GameObject* o, float a) {
  if (o)
    if (auto* w = o->getComponent<Widget>()) w->alpha = a;
}

// Brindor's gorge filling a frame of that half size, its pieces at k times the size they have in
// the full-screen advert: the sky, both banks and the plank bridge between them. Returns the
// planks, left to right.
std::vector<GameObject*> gorge(Scene& scene, GameObject& parent, const std::string& prefix,
                               Vec2 half, float k) {
  sprite(scene, prefix + "Sky", &parent, Vec3(0.0f), half * 2.0f, "brindorSky");
  const float top = -40.0f * k, cliffW = 480.0f * k, cliffH = top + half.y;
  const float cliffX = half.x - cliffW * 0.5f, cliffY = (top - half.y) * 0.5f;
  sprite(scene, prefix + "CliffLeft", &parent, {-cliffX, cliffY, 0}, {cliffW, cliffH},
         "brindorCliffLeft");
  sprite(scene, prefix + "CliffRight", &parent, {cliffX, cliffY, 0}, {cliffW, cliffH},
         "brindorCliffRight");
  std::vector<GameObject*> planks;
  // The planks reach a little onto each bank.
  const float span = 2.0f * (half.x - cliffW) + 24.0f * k, step = span / kPlanks;
  for (int i = 0; i < kPlanks; ++i) {
    const float x = -span * 0.5f + step * (static_cast<float>(i) + 0.5f);
    // A rope bridge sags a little in the middle.
    const float sag = 14.0f * k * std::sin((static_cast<float>(i) + 0.5f) / kPlanks * 3.14159265f);
    planks.push_back(&sprite(scene, prefix + "Plank" + std::to_string(i), &parent,
                             {x, top - 12.0f * k - sag, 0}, {step + 4.0f * k, 30.0f * k},
                             "brindorPlank"));
  }
  return planks;
}

void buildLocalAdvert(Scene& scene, GameObject& root) {
  // Over everything, the quit countdown included: it is the whole screen while it plays.
  // The view stays active to hear from the provider; the screen it draws shows only while one
  // plays.
  GameObject& holder = panel(scene, "localAdvert", &root);
  holder.getComponent<Panel>()->depth = 40;
  auto& view = holder.addComponent<LocalAdvertView>();
  GameObject& ad = panel(scene, "localAdvertScreen", &holder);
  view.screen = &ad;
  // The advert itself takes every touch, so nothing beneath can be pressed through it.
  GameObject& body = button(scene, "localAdvertBody", &ad, Vec3(0.0f), kEverywhere, "localAdvert",
                            "tapAdvert", {kDusk});
  body.getComponent<Button>()->cornerRadius = 0.0f;
  view.planks = gorge(scene, ad, "localAdvert", {800, 360}, 1.0f);
  view.heroFrom = -420.0f;
  view.heroTo = 420.0f;
  view.heroY = 8.0f;
  view.hero = &sprite(scene, "localAdvertHero", &ad, {view.heroFrom, view.heroY, 0}, {70, 96},
                      "brindorHero");
  view.title = &label(scene, "localAdvertTitle", &ad, {0, 250, 0}, "BRINDOR", 110, kGold);
  view.tagline = &label(scene, "localAdvertTagline", &ad, {0, 168, 0},
                        "Build the bridge. Cross the gorge.", 38);

  GameObject& card = panel(scene, "localAdvertEndCard", &ad, {0, 0, 0});
  backdrop(scene, "localAdvertEndPlate", &card, Vec3(0.0f), {660, 300}, kPlate, 32);
  sprite(scene, "localAdvertIcon", &card, {-200, 30, 0}, {170, 170}, "brindorIcon");
  label(scene, "localAdvertEndTitle", &card, {90, 90, 0}, "BRINDOR", 64, kGold);
  label(scene, "localAdvertEndText", &card, {90, 26, 0}, "Free on Google Play", 30);
  button(scene, "localAdvertGetButton", &card, {90, -70, 0}, {280, 84}, "localAdvert",
         "clickAdvert", {kGreen, "GET IT", 40});
  view.endCard = &card;

  GameObject& tag =
      backdrop(scene, "localAdvertTag", &ad, {-590, 318, 0}, {64, 36}, Color(0, 0, 0, 0.45f), 8);
  tag.getComponent<Panel>()->pinTop = true;
  label(scene, "localAdvertTagText", &tag, Vec3(0.0f), "AD", 22);
  GameObject& skip = button(scene, "localAdvertSkip", &ad, {510, 312, 0}, {210, 64}, "localAdvert",
                            "skipAdvert", {Color(0, 0, 0, 0.55f)});
  skip.getComponent<Button>()->pinTop = true;
  view.skipButton = &skip;
  view.skipLabel = &label(scene, "localAdvertSkipText", &skip, Vec3(0.0f), "", 28);

  // What is left of the advert, in a track along the bottom.
  backdrop(scene, "localAdvertBar", &ad, {0, -334, 0}, {LocalAdvertView::kBarWidth + 8, 20},
           Color(0, 0, 0, 0.45f), 10);
  view.progressFill = &backdrop(scene, "localAdvertProgress", &ad,
                                {-LocalAdvertView::kBarWidth * 0.5f, -334, 0}, {0, 12}, kGold, 6);
  ad.setActive(false);
}

void buildHouseAdvert(Scene& scene, GameObject& root) {
  GameObject& owner = scene.create("morvaxAds");
  auto& house = owner.addComponent<morvax_ads>();

  // Over the menu and its dialogs, under the quit countdown.
  GameObject& p = panel(scene, "AdsUnitInGamePanel", &root, Vec3(0.0f), 0.0f);
  p.getComponent<Panel>()->depth = 8;
  // A tap beside the advert closes it, and none reaches the menu beneath.
  GameObject& dim = button(scene, "AdsUnitInGameDim", &p, Vec3(0.0f), kEverywhere, "morvaxAds",
                           "reklamKapa", {Color(0, 0, 0, 0.62f)});
  dim.getComponent<Button>()->cornerRadius = 0.0f;
  backdrop(scene, "AdsUnitInGamePlate", &p, {0, -6, 0}, {860, 580}, kPlate, 30);
  label(scene, "AdsUnitInGameHeading", &p, {0, 246, 0}, "FROM THE MAKERS OF TRELVADO", 26,
        Color(1, 1, 1, 0.8f));
  GameObject& picture = button(scene, "AdsUnitInGamePicture", &p, {0, 14, 0}, {780, 400},
                               "morvaxAds", "linkOpeningOnStore", {kDusk});
  picture.getComponent<Button>()->cornerRadius = 18.0f;
  // The picture is the advert's gorge, finished, with the knight half way across.
  GameObject& stage = panel(scene, "AdsUnitInGameStage", &picture, Vec3(0.0f));
  gorge(scene, stage, "AdsUnitInGame", {386, 196}, 0.55f);
  sprite(scene, "AdsUnitInGameHero", &stage, {30, 2, 0}, {46, 63}, "brindorHero");
  label(scene, "AdsUnitInGameTitle", &picture, {0, 128, 0}, "BRINDOR", 76, kGold);
  label(scene, "AdsUnitInGameTagline", &picture, {0, 74, 0}, "Build the bridge. Cross the gorge.",
        28);
  button(scene, "AdsUnitInGameGetButton", &p, {0, -240, 0}, {360, 72}, "morvaxAds",
         "linkOpeningOnStore", {kGreen, "FREE ON GOOGLE PLAY", 28});
  button(scene, "AdsUnitInGameCloseButton", &p, {400, 262, 0}, {72, 72}, "morvaxAds", "reklamKapa",
         {kSlate, nullptr, 0, "iconOff"});
  p.setActive(false);
  house.AdsUnitInGamePanel = &p;
}

void buildWatchConfirmation(Scene& scene, GameObject& root, MainScript& main) {
  GameObject& d = panel(scene, "areYouSureWatchAdsPanel", &root, Vec3(0.0f), 0.0f);
  d.getComponent<Panel>()->depth = 9;
  touchDim(scene, "areYouSureWatchAdsDim", &d, kEverywhere, Color(0, 0, 0, 0.6f));
  backdrop(scene, "areYouSureWatchAdsPlate", &d, Vec3(0.0f), {700, 380}, kPlate, 28);
  sprite(scene, "areYouSureWatchAdsIcon", &d, {0, 120, 0}, {96, 96}, "iconVideo");
  label(scene, "areYouSureWatchAdsTitle", &d, {0, 48, 0}, "WATCH A VIDEO?", 44, kGold);
  label(scene, "areYouSureWatchAdsText", &d, {0, -14, 0},
        "Watch a short video to the end and get 120 gold.", 28, Color(1, 1, 1, 0.9f), 600);
  button(scene, "areYouSureWatchAdsYes", &d, {-160, -120, 0}, {280, 80}, "MainObj",
         "video_reklam_izle", {kGreen, "WATCH", 34});
  button(scene, "areYouSureWatchAdsNo", &d, {160, -120, 0}, {280, 80}, "MainObj",
         "areYouSureWatchVideoClose", {kSlate, "NO THANKS", 30});
  d.setActive(false);
  main.areYouSureWatchAdsPanel = &d;
}

// A video offer on a panel: the video icon and what it pays.
void videoOffer(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos, Vec2 size,
                const char* operation, int fontSize) {
  GameObject& b = button(scene, name, parent, pos, size, "MainObj", operation, {kOrange});
  const float side = size.y * 0.7f;
  sprite(scene, name + "Icon", &b, {-size.x * 0.5f + side * 0.5f + 10, 0, 0}, {side, side},
         "iconVideo");
  label(scene, name + "Text", &b, {side * 0.5f + 4, 0, 0}, "+120", fontSize);
}

void buildOffers(Scene& scene) {
  // The gold dialogs: the video beside their close button.
  for (const char* dialog : {"insuffPanel", "insuffGoldinFormPanel", "clickGoldPanel"}) {
    GameObject& d = scene.requireIncludingInactive(dialog);
    scene.requireIncludingInactive(std::string(dialog) + "CloseButton")
        .transform()
        .setLocalPosition({160, -120, 0});
    videoOffer(scene, std::string(dialog) + "WatchVideoButton", &d, {-160, -120, 0}, {280, 80},
               "ShowRewardedAd", 34);
  }
  videoOffer(scene, "dailyWatchVideoButton", &scene.requireIncludingInactive("dailyRewardsPanel"),
             {420, -142, 0}, {220, 76}, "ShowDailyReward_2xAd", 32);
  videoOffer(scene, "timedWatchVideoButton", &scene.requireIncludingInactive("timedRewardsPanel"),
             {190, 0, 0}, {150, 68}, "ShowTimedReward_2xAd", 28);
  // The countdown and the prize of a claim move left of the video; the ready message wraps onto
  // two lines there.
  for (const char* name : {"timedTimerText", "timedPanelReward"}) {
    Transform& t = scene.requireIncludingInactive(name).transform();
    t.setLocalPosition({-70, t.localPosition().y, 0});
  }
  scene.requireIncludingInactive("timedTimerText").require<Label>().size.x = 330;
  scene.requireIncludingInactive("timedPanelRewardText").require<Label>().size.x = 330;
  // The menu's own offer asks first. It sits beside the rewards button, clear of the world cup
  // box below them.
  GameObject& menu = scene.requireIncludingInactive("MainMenuButtonsPanel");
  button(scene, "watchVideoButton", &menu, {440, 175, 0}, {96, 96}, "MainObj",
         "areYouSureWatchVideoOpen", {kOrange, nullptr, 0, "iconVideo"});
  label(scene, "watchVideoButtonText", &menu, {440, 132, 0}, "FREE GOLD", 20,
        Color(1, 1, 1, 0.85f));
}

}  // namespace

// ---- The local advert's view ----

LocalAds* LocalAdvertView::local() const { return dynamic_cast<LocalAds*>(&engine().ads()); }

void LocalAdvertView::start() {
  if (LocalAds* ads = local()) ads->setPresenter(this);
}

void LocalAdvertView::onDestroy() {
  if (LocalAds* ads = local(); ads && ads->presenter() == this) ads->setPresenter(nullptr);
}

bool LocalAdvertView::invoke(std::string_view op) {
  LocalAds* ads = local();
  if (op == "skipAdvert") {
    if (ads) ads->skip();
    return true;
  }
  if (op == "tapAdvert") {
    if (ads) ads->click();
    return true;
  }
  if (op == "clickAdvert") {  // the end card's offer: the game's page
    if (ads) ads->click();
    openStorePage(engine());
    return true;
  }
  return false;
}

void LocalAdvertView::begin(const std::string& /*placementId*/) {
  if (screen) {
    screen->setActive(true);
    engine().tweens().kill(*screen);
    setAlpha(screen, 1.0f);
  }
  // The game stands still behind the advert, as it does behind a network's.
  Clock& clock = engine().clock();
  scaleBefore_ = clock.timeScale();
  clock.setTimeScale(0.0f);
}

void LocalAdvertView::advance(double elapsed, double length, bool skippable) {
  const double t = elapsed / length;  // the parts keep their share of any length
  if (title) {
    const float in = easeOut(clamp01(elapsed / 0.6));
    title->transform().setLocalPosition({0, 430 - 180 * in, 0});
  }
  const float card = clamp01((t - 0.73) * length / 0.4);  // the end card over the last quarter
  setAlpha(tagline, std::min(clamp01((elapsed - 0.8) / 0.6), 1.0f - card));
  const double buildFrom = 0.07, buildTo = 0.4, walkTo = 0.72;
  for (size_t i = 0; i < planks.size(); ++i) {
    const double at = buildFrom + (buildTo - buildFrom) * static_cast<double>(i) /
                                      static_cast<double>(planks.size());
    const float grow = easeOut(clamp01((t - at) * length / 0.3));
    planks[i]->transform().setLocalScale(Vec3(grow, grow, 1.0f));
  }
  if (hero) {
    const float walk = clamp01((t - buildTo) / (walkTo - buildTo));
    const float bob = walk > 0.0f && walk < 1.0f
                          ? 6.0f * std::abs(std::sin(static_cast<float>(elapsed) * 9.0f))
                          : 0.0f;
    hero->transform().setLocalPosition({heroFrom + (heroTo - heroFrom) * walk, heroY + bob, 0});
  }
  setAlpha(endCard, card);
  if (progressFill) {
    const float w = barWidth * clamp01(t);
    progressFill->transform().setLocalPosition({-barWidth * 0.5f + w * 0.5f, -334, 0});
    if (auto* p = progressFill->getComponent<Widget>()) p->size.x = w;
  }
  if (skipLabel)
    if (auto* l = skipLabel->getComponent<Label>()) {
      const LocalAds* ads = local();
      const double wait = ads ? ads->settings().skipAfterSeconds - elapsed : 0.0;
      l->text = skippable
                    ? "SKIP  >>"
                    : "SKIP IN " + std::to_string(static_cast<int>(std::ceil(std::max(wait, 0.0))));
    }
  if (skipButton)
    if (auto* b = skipButton->getComponent<Button>()) {
      b->colliderEnabled = skippable;
      b->color.a = skippable ? 0.8f : 0.4f;
    }
}

void LocalAdvertView::end() {
  Clock& clock = engine().clock();
  // Only a scale this advert set goes back; one set meanwhile (leaving a match) stays.
  if (clock.timeScale() == 0.0f) clock.setTimeScale(scaleBefore_);
  if (!screen) return;
  GameObject* shown = screen;
  engine().tweens().uiAlpha(*shown, 0.0f, 0.15f).onComplete([shown] { shown->setActive(false); });
}

// ---- Building ----

void buildAdvertUi(Scene& scene, const AdsData& data, MainScript& main) {
  auto& ads = main.gameObject().require<AdManager_RewardedVideo>();
  ads.androidGameId = data.androidGameId;
  ads.iosGameId = data.iosGameId;
  ads.testMode = data.testMode;
  ads.interstitials = data.interstitials;
  ads.rewardSceneIndex = scene.buildIndex;  // the game scene: it carries every offer
  scene.requireIncludingInactive("PluginDeposu").addComponent<adsManager>();

  GameObject& root = scene.requireIncludingInactive("UI Root");
  buildLocalAdvert(scene, root);
  buildHouseAdvert(scene, root);
  buildWatchConfirmation(scene, root, main);
  buildOffers(scene);
}

}  // namespace tv
