// Outfits, the form shop and the match options, through the real scene.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/CustomizeUi.h"
#include "customization/Customization.h"
#include "match/StoredKeys.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/GameFixture.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

// Object names in the scene are built from these prefixes: "dummy" in front gives the preview
// figure, and "Tab" behind gives the tab button.
const char* const kSlots[4] = {"bluepivot", "blueguard", "redpivot", "redguard"};

// Owns a fresh directory for one store file and removes it with everything inside. Declare it
// before the engine that opens the file, so that it is destroyed after that engine.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "trelvado-outfits-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path file() const { return path_ / "prefs.sqlite"; }

 private:
  fs::path path_;
};

// The texture a model's shirt shows: a pitch body by name, or a preview figure's.
TexturePtr shirtOf(Scene& scene, const std::string& model) {
  // Inactive objects are searched too, so a hidden preview figure can still be read. "BluePlayer1"
  // looks up "BluePlayer1Spine_jnt".
  GameObject* spine = scene.findIncludingInactive(model + "Spine_jnt");
  if (!spine) return nullptr;
  auto* r = spine->getComponent<MeshRenderer>();
  return r ? r->material.texture : nullptr;
}

// The customization component is fetched in the constructor, before launch(), so a test can change
// prices or stored keys first and have start-up read them.
class Outfits : public tv::testing::GameFixture {
 protected:
  Outfits() { c = built.mainObj->getComponent<Customization>(); }

  // The assertion ends just this helper, not the calling test. The frame run afterwards lets the
  // opened screen take effect before anything is checked; press() works the same way.
  void open(bool onePlayer) {
    ASSERT_TRUE(openScreenForPicture(engine.scene(), onePlayer ? "outfits1p" : "outfits2p"));
    engine.runFrames(1);
  }
  void press(const std::string& name) {
    ASSERT_TRUE(pressButton(engine.scene(), name)) << name;
    engine.runFrames(1);
  }
  std::string text(const std::string& name) { return obj(name).getComponent<Label>()->text; }
  // Asks for activity through the whole parent chain, so an active button inside a closed panel
  // does not count as shown. Tests that check a panel's own flag use activeSelf() instead.
  bool shown(const std::string& name) { return obj(name).activeInHierarchy(); }
  // Reads the stored balance, not the label, so a label that lags behind the store shows up as a
  // separate failure.
  int gold() { return engine.prefs().get(keys::currentGold_); }

  Customization* c = nullptr;
};

}  // namespace

TEST_F(Outfits, FreshStoreGivesEveryPlayerGoldAndFormZeroOnlyAndASecondLaunchLoadsTheFlags) {
  TempDir dir;
  auto lockKey = [](int slot, int k) {
    return keys::formalarLockStatus(keys::formLockSlots[static_cast<size_t>(slot)].name, k);
  };
  {
    // The inner block destroys the first engine before the second opens the same file, so whatever
    // the second sees must have come from disk.
    Engine first(SqlitePrefs::open(dir.file()));
    GameScene scene = buildGameScene(first);
    first.runSeconds(0.25);
    EXPECT_EQ(first.prefs().get(keys::currentGold_), 150);
    EXPECT_EQ(first.prefs().get(keys::FirstLogin), 1);
    auto* cust = scene.mainObj->getComponent<Customization>();
    for (int s = 0; s < 4; ++s)
      for (int k = 0; k < 40; ++k) {
        // A stored 0 means open and 1 means locked. Form 0 is open for each slot and forms 1 to 39
        // start locked, both in the store and in the component's own flags.
        EXPECT_EQ(first.prefs().getInt(lockKey(s, k)), k == 0 ? 0 : 1) << lockKey(s, k);
        EXPECT_EQ(cust->formLocked(s, k), k != 0) << s << " " << k;
      }
    EXPECT_EQ(scene.mainObj->getComponent<MainScript>()
                  ->goldBarLabels.front()
                  ->getComponent<Label>()
                  ->text,
              "150");
    // A form bought in this launch stays bought in the next; odd stored values count as locked.
    first.prefs().setInt(lockKey(2, 7), 0);
    first.prefs().setInt(lockKey(1, 3), 57);
    first.prefs().setInt(lockKey(1, 4), -3);
    // 90 differs from the opening 150, so a repeated grant in the second launch would be noticed
    // whether it replaced the balance or added to it.
    first.prefs().set(keys::currentGold_, 90);
  }
  Engine second(SqlitePrefs::open(dir.file()));
  GameScene scene = buildGameScene(second);
  second.runSeconds(0.25);
  auto* cust = scene.mainObj->getComponent<Customization>();
  EXPECT_EQ(second.prefs().get(keys::currentGold_), 90) << "no second grant";
  EXPECT_FALSE(cust->formLocked(2, 7));
  // Slot 2 had its flag for form 7 cleared by hand; slot 0 keeps its own flag and stays locked,
  // which shows that flags are loaded per slot.
  EXPECT_TRUE(cust->formLocked(0, 7));
  EXPECT_TRUE(cust->formLocked(1, 3));
  EXPECT_TRUE(cust->formLocked(1, 4));
  EXPECT_FALSE(cust->formLocked(3, 0));
}

TEST_F(Outfits, OnlyAnAuthoringRunStartsRich) {
  // The platform has to be set before launch(), because the opening gold is granted during
  // start-up.
  engine.platform = RuntimePlatform::DesktopAuthoring;
  launch();
  EXPECT_EQ(gold(), 1500000);
}

TEST_F(Outfits, BuyingAFormUnlocksItForEverySlotAndCommitsItForTheBuyerOnly) {
  launch();
  open(false);
  press("redguardTab");
  // Twelve steps from form 0 land on index 12. The counter counts from one, hence "13 / 40".
  for (int i = 0; i < 12; ++i) press("redguardRightButton");
  EXPECT_EQ(text("redguard_Counterform"), "13 / 40");
  // The buy and start buttons exclude each other: while the previewed form is locked, the match
  // cannot be started from here.
  ASSERT_TRUE(shown("BUYCURRENTFORMredguard"));
  EXPECT_FALSE(shown("_2playersStartButton"));
  const int price = c->formaFiyatListesiGoldint[12];
  EXPECT_EQ(text("priceBUYCURRENTFORMredguard"), std::to_string(price));

  // One gold short: the dialog opens, nothing else changes.
  engine.prefs().set(keys::currentGold_, price - 1);
  press("BUYCURRENTFORMredguard");
  EXPECT_TRUE(main->insufficientGoldFormOpenFlag);
  EXPECT_TRUE(shown("insuffGoldinFormPanel"));
  EXPECT_EQ(gold(), price - 1);
  EXPECT_TRUE(c->formLocked(3, 12));
  // Each slot has two keys: sira_redguard holds the committed form, and the same name ending in 2
  // holds the one being browsed. A refused purchase leaves the committed one at 0.
  EXPECT_EQ(engine.prefs().get(keys::sira_redguard), 0);
  EXPECT_TRUE(Log::instance().contains("no money"));
  press("insuffGoldinFormPanelCloseButton");
  EXPECT_FALSE(main->insufficientGoldFormOpenFlag);

  // Paying the price out of price + 25 must leave exactly 25, in the store and on the gold bar.
  engine.prefs().set(keys::currentGold_, price + 25);
  press("BUYCURRENTFORMredguard");
  EXPECT_TRUE(Log::instance().contains("buy with gold"));
  EXPECT_EQ(gold(), 25);
  EXPECT_EQ(obj("customizeGoldBarLabel").getComponent<Label>()->text, "25");
  EXPECT_EQ(engine.prefs().get(keys::sira_redguard), 12);
  // One purchase opens the form for all four slots, in memory and in the store, while the loop
  // after this one shows that the other three slots still have form 0 committed.
  for (int s = 0; s < 4; ++s) {
    EXPECT_FALSE(c->formLocked(s, 12)) << s;
    EXPECT_EQ(engine.prefs().getInt(
                  keys::formalarLockStatus(keys::formLockSlots[static_cast<size_t>(s)].name, 12)),
              0);
  }
  for (IntKey other : {keys::sira_bluepivot, keys::sira_blueguard, keys::sira_redpivot})
    EXPECT_EQ(engine.prefs().get(other), 0) << other.name;
  EXPECT_FALSE(shown("BUYCURRENTFORMredguard"));
  EXPECT_TRUE(shown("_2playersStartButton"));
  EXPECT_EQ(shirtOf(engine.scene(), "RedPlayer2"), c->Red_formalar[12]);

  // Owned now: pressing buy again through the operation charges nothing.
  c->BuyFormredguard();
  EXPECT_EQ(gold(), 25);
}

// The purchase runs in a forked child that is killed with SIGKILL, which cannot be caught, so no
// destructor or shutdown code gets to save anything. The parent then opens the same file and reads
// what had already been written.
TEST(OutfitsOnDisk, ABalanceSpentSurvivesAKillRightAfterThePurchase) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    Engine e(SqlitePrefs::open(dir.file()));
    GameScene scene = buildGameScene(e);
    e.runSeconds(0.25);
    openScreenForPicture(e.scene(), "outfits2p");
    auto* cust = scene.mainObj->getComponent<Customization>();
    // The operations are called directly: select the slot, step twelve times to form 12, then buy
    // with a known balance of 1000.
    cust->redguard();
    for (int i = 0; i < 12; ++i) cust->redguardRight();
    e.prefs().set(keys::currentGold_, 1000);
    cust->BuyFormredguard();
    // This byte tells the parent that the purchase call has returned; killing the child any
    // earlier would test nothing.
    const char done = 1;
    if (write(fds[1], &done, 1) != 1) _exit(2);
    pause();  // killed here, before anything could tidy up
    _exit(0);
  }
  // The parent must drop its own write end. If the child dies before writing, read() then returns
  // 0 and the assertion fails instead of waiting forever.
  close(fds[1]);
  char done = 0;
  ASSERT_EQ(read(fds[0], &done, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Proves that the child was still paused when it was killed and had not left through one of its
  // _exit calls.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  close(fds[0]);

  auto prefs = SqlitePrefs::open(dir.file());
  const int price = loadShopPrices(assetsDir())[12];
  EXPECT_EQ(prefs->get(keys::currentGold_), 1000 - price);
  EXPECT_EQ(prefs->get(keys::sira_redguard), 12);
  // The unlock of a slot other than the buyer's has to survive as well, not just the balance and
  // the committed form.
  EXPECT_EQ(prefs->getInt("formalarLockStatusBluePivot12"), 0);
}

TEST_F(Outfits, BrowsingWrapsAndDressesThePitchBodyAndBackPutsTheCommittedFormBack) {
  launch();
  open(true);
  struct Case {
    int from;
    const char* arrow;
    int to;
    const char* counter;
  };
  // Stepping right from 39 gives 40, which wraps to 0, and stepping left from 0 wraps to 39.
  // Stored values outside 0 to 39 end up at the same edges: 57 going right gives 0, and -3 going
  // left gives 39.
  const Case cases[] = {{39, "bluepivotRightButton", 0, "1 / 40"},
                        {0, "bluepivotLeftButton", 39, "40 / 40"},
                        {7, "bluepivotRightButton", 8, "9 / 40"},
                        {57, "bluepivotRightButton", 0, "1 / 40"},
                        {-3, "bluepivotLeftButton", 39, "40 / 40"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from);
    // Writing the browsing key directly makes each case independent of where the previous one
    // stopped.
    engine.prefs().set(keys::sira_bluepivot2, k.from);
    press(k.arrow);
    EXPECT_EQ(engine.prefs().get(keys::sira_bluepivot2), k.to);
    EXPECT_EQ(text("bluepivot_Counterform"), k.counter);
    EXPECT_EQ(shirtOf(engine.scene(), "BluePlayer1"), c->Blue_formalar[static_cast<size_t>(k.to)]);
    EXPECT_EQ(shirtOf(engine.scene(), "dummybluepivot"),
              c->Blue_formalar[static_cast<size_t>(k.to)]);
    // Form 0 is the one owned here, so it offers the start button and any other form offers the
    // buy button.
    EXPECT_EQ(shown("BUYCURRENTFORMbluepivot"), k.to != 0);
    EXPECT_EQ(shown("_1playerStartButton"), k.to == 0);
  }
  press("customizeBackButton");
  // Gives the panel time to finish closing before its active flag is read. The last case left form
  // 39 on the shirts, so finding form 0 on them again is a real change.
  engine.runSeconds(0.3);
  EXPECT_FALSE(main->redCostimizeEnable);
  EXPECT_FALSE(obj("blueCustPanel").activeSelf());
  EXPECT_FALSE(obj("dummybluepivot").activeSelf());
  EXPECT_EQ(shirtOf(engine.scene(), "BluePlayer1"), c->Blue_formalar[0]);
  EXPECT_EQ(shirtOf(engine.scene(), "dummybluepivot"), c->Blue_formalar[0]);
  EXPECT_EQ(engine.prefs().get(keys::sira_bluepivot), 0);
}

TEST_F(Outfits, LeavingATabRevertsALockedPreviewAndKeepsAnOwnedOne) {
  launch();
  open(false);
  // Set after launch(), since start-up fills these flags from the store and would overwrite it.
  c->formalarLockStatusRedPivot[3] = false;  // as if bought earlier
  press("redpivotTab");
  for (int i = 0; i < 3; ++i) press("redpivotRightButton");
  EXPECT_FALSE(shown("BUYCURRENTFORMredpivot")) << "form 3 is owned";
  press("redguardTab");
  for (int i = 0; i < 2; ++i) press("redguardRightButton");
  EXPECT_TRUE(shown("BUYCURRENTFORMredguard"));
  // Leaving redguard on locked form 2 puts both of its keys back to 0, whereas leaving redpivot on
  // owned form 3 has committed 3.
  press("bluepivotTab");
  EXPECT_EQ(engine.prefs().get(keys::sira_redpivot), 3);
  EXPECT_EQ(engine.prefs().get(keys::sira_redguard), 0);
  EXPECT_EQ(engine.prefs().get(keys::sira_redguard2), 0);
  EXPECT_EQ(shirtOf(engine.scene(), "RedPlayer2"), c->Red_formalar[0]);
  EXPECT_EQ(shirtOf(engine.scene(), "RedPlayer1"), c->Red_formalar[3]);
  EXPECT_FALSE(shown("BUYCURRENTFORMredguard"));
  EXPECT_TRUE(shown("_2playersStartButton"));
}

TEST_F(Outfits, APathOpensOnItsOwnTabWithItsOwnTabs) {
  launch();
  struct Case {
    bool onePlayer;
    const char* figure;
    bool redTabs;
    const char* background;
  };
  // The one-player path opens on bluepivot and offers the blue tabs; the two-player path opens on
  // redpivot and offers all four.
  for (const Case& k : {Case{true, "dummybluepivot", false, "BackgroundBlue"},
                        Case{false, "dummyredpivot", true, "BackgroundRed"}}) {
    SCOPED_TRACE(k.figure);
    open(k.onePlayer);
    EXPECT_TRUE(main->redCostimizeEnable);
    for (const char* slot : kSlots) {
      const std::string s = slot;
      // substr(5) cuts off "dummy", leaving the slot name to compare, such as "bluepivot".
      EXPECT_EQ(shown("dummy" + s), s == std::string(k.figure).substr(5)) << s;
      EXPECT_EQ(shown(s + "Tab"), s.rfind("blue", 0) == 0 || k.redTabs) << s;
    }
    EXPECT_TRUE(shown(k.background));
    EXPECT_EQ(text("customizemainlabel"), "GOAL KEEPER");
    press("blueguardTab");
    EXPECT_EQ(text("customizemainlabel4"), "STRIKER");
    EXPECT_TRUE(shown("BackgroundBlue"));
    EXPECT_FALSE(shown("BackgroundRed"));
    // Closes the screen so that the next case opens it afresh.
    c->successcloseCustomize();
    engine.runSeconds(0.3);
    EXPECT_FALSE(obj("blueCustPanel").activeSelf());
  }
}

TEST_F(Outfits, TheCatalogueSharesEveryFormButTheFirstAndBadCommittedKeysChangeNothing) {
  // Stored before launch() because start-up dresses the bodies from the committed keys. Both
  // values lie outside 0 to 39, so the bodies keep their first shirts and the counter still reads
  // "1 / 40".
  engine.prefs().set(keys::sira_blueguard, 57);
  engine.prefs().set(keys::sira_redpivot, -3);
  launch();
  ASSERT_EQ(c->customizeRange, 40);
  EXPECT_EQ(c->Red_formalar[0], c->Red_forma1);
  EXPECT_NE(c->Blue_formalar[0], c->Red_forma1);
  EXPECT_EQ(c->Red_formalar[5], c->Blue_formalar[5]);
  EXPECT_EQ(text("blueguard_Counterform"), "1 / 40") << "left as the scene made it";
  EXPECT_EQ(shirtOf(engine.scene(), "BluePlayer2"), c->Blue_formalar[0]);
  EXPECT_EQ(shirtOf(engine.scene(), "RedPlayer1"), c->Red_forma1);
  EXPECT_EQ(engine.prefs().get(keys::sira_blueguard), 57) << "the stored value is kept";
}

TEST_F(Outfits, TheComputerPlaysInOneRandomFormWithoutTouchingTheStore) {
  launch();
  c->randomCustFormsNormal();
  const TexturePtr keeper = shirtOf(engine.scene(), "RedPlayer1");
  // Both red bodies wear the same randomly picked form, and it must come from the red catalogue.
  EXPECT_EQ(keeper, shirtOf(engine.scene(), "RedPlayer2"));
  EXPECT_NE(std::find(c->Red_formalar.begin(), c->Red_formalar.end(), keeper),
            c->Red_formalar.end());
  EXPECT_EQ(engine.prefs().get(keys::sira_redpivot), 0);
  c->foundOppForms(100);  // more than there is room for: fills what there is
  for (int v : c->oppFoundedForms1) EXPECT_TRUE(v >= 0 && v < 40);
}

TEST_F(Outfits, APriceThatIsNotANumberTakesItsFormOutOfTheShop) {
  // The price texts are turned into integers at launch. Plain std::stoi would read "12a" as 12 and
  // "-5" as -5, but both must become -1, the mark for a form that is not for sale.
  c->formaFiyatListesiGold[9] = "12a";
  c->formaFiyatListesiGold[10] = "-5";
  launch();
  EXPECT_EQ(c->formaFiyatListesiGoldint[9], -1);
  EXPECT_EQ(c->formaFiyatListesiGoldint[10], -1);
  EXPECT_EQ(c->formaFiyatListesiGoldint[11], std::stoi(c->formaFiyatListesiGold[11]));
  open(true);
  // Form 8 plus one step right previews form 9, whose price is -1, so the buy press must leave the
  // opening 150 and the lock untouched.
  engine.prefs().set(keys::sira_bluepivot2, 8);
  press("bluepivotRightButton");
  press("BUYCURRENTFORMbluepivot");
  EXPECT_EQ(gold(), 150);
  EXPECT_TRUE(c->formLocked(0, 9));
  EXPECT_TRUE(Log::instance().contains("form 9 is not for sale"));
}

TEST_F(Outfits, TheGoldDialogsParkTheFiguresAndBringThemHome) {
  launch();
  open(false);
  GameObject& figure = obj("dummyredpivot");
  const Vec3 home = c->startDummyPositions[2];
  // The stage keeps the figures in front of the camera, which may still settle by a hair.
  auto atHome = [&] { return glm::length(figure.transform().position() - home) < 1e-3f; };
  EXPECT_TRUE(atHome());
  struct Case {
    void (MainScript::*openOp)();
    const char* closeButton;
    const char* panel;
    // Whether the dialog moves the figure away to (1000, 1000, 1000) while it is open; the third
    // one leaves it in place.
    bool parks;
  };
  const Case cases[] = {
      {&MainScript::insuffGold_formOpen, "insuffGoldinFormPanelCloseButton",
       "insuffGoldinFormPanel", true},
      {&MainScript::inGoldPanelOpen, "clickGoldPanelCloseButton", "clickGoldPanel", true},
      {&MainScript::insuffGoldOpen, "insuffPanelCloseButton", "insuffPanel", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.panel);
    (main->*k.openOp)();
    engine.runFrames(2);
    EXPECT_TRUE(shown(k.panel));
    EXPECT_EQ(figure.transform().position() == Vec3(1000.0f), k.parks);
    press(k.closeButton);
    // The figure must be home one frame after the press, while the panel itself is given another
    // 0.4 seconds to switch off.
    EXPECT_TRUE(atHome());
    engine.runSeconds(0.4);
    EXPECT_FALSE(obj(k.panel).activeSelf());
  }
  EXPECT_FALSE(main->insufficientGoldOpenFlag || main->insufficientGoldFormOpenFlag ||
               main->inClickGoldOpenFlag);
}

TEST_F(Outfits, MatchOptionsStartOnAndNormalAndTheArrowsSetThemAndTheWeather) {
  launch();
  for (const char* l : {"powerUpValue", "matchSettingsSummaryPowerUpsValue"})
    EXPECT_EQ(text(l), "ON");
  for (const char* l : {"weatherValue", "matchSettingsSummaryWeatherValue"})
    EXPECT_EQ(text(l), "NORMAL");
  c->MatchSettingsPanelPanelIn();
  EXPECT_TRUE(main->matchSettingsEnable);
  engine.runSeconds(0.4);  // a button faded to nothing takes no press
  // The arrows walk a ring: left goes from NORMAL to SNOW to RAIN, and right goes back through
  // SNOW to NORMAL. Each step must update both labels, the weather objects and the script's
  // weather text together.
  press("weatherLeftButton");
  EXPECT_EQ(text("weatherValue"), "SNOW");
  EXPECT_EQ(text("matchSettingsSummaryWeatherValue"), "SNOW");
  EXPECT_TRUE(obj("snowObj").activeSelf());
  EXPECT_FALSE(obj("rainObj").activeSelf());
  EXPECT_EQ(main->weatherStatus_, "snow");
  press("weatherLeftButton");
  EXPECT_EQ(text("weatherValue"), "RAIN");
  EXPECT_TRUE(obj("rainObj").activeSelf());
  EXPECT_FALSE(obj("snowObj").activeSelf());
  press("weatherRightButton");
  EXPECT_EQ(text("weatherValue"), "SNOW");
  press("weatherRightButton");
  EXPECT_EQ(engine.prefs().get(keys::weatherStatus_), 0);
  EXPECT_FALSE(obj("rainObj").activeSelf() || obj("snowObj").activeSelf());
  EXPECT_EQ(main->weatherStatus_, "");

  press("powerUpRightButton");
  EXPECT_EQ(text("powerUpValue"), "OFF");
  EXPECT_FALSE(main->powerUps);
  press("powerUpLeftButton");
  EXPECT_EQ(text("powerUpValue"), "ON");
  EXPECT_TRUE(main->powerUps);
  // ON is stored as 0, the same value a store without this key reads as, which fits the options
  // starting on ON.
  EXPECT_EQ(engine.prefs().get(keys::powerUpStatus_), 0);

  c->MatchSettingsPanelPanelOut();
  EXPECT_FALSE(main->matchSettingsEnable);
  engine.runSeconds(0.4);
  EXPECT_FALSE(obj("MatchSettingsPanel").activeSelf());
}

// Values that match no option stay as stored: power-up 4 and weather 9 both survive the launch and
// a press of the right arrow.
TEST_F(Outfits, AnOddStoredOptionIsLeftAloneButTheWeatherArrowStillApplies) {
  engine.prefs().set(keys::powerUpStatus_, 4);
  engine.prefs().set(keys::weatherStatus_, 9);
  launch();
  EXPECT_EQ(text("powerUpValue"), "") << "left as the scene made it";
  c->powerUpButtonRight();
  EXPECT_EQ(engine.prefs().get(keys::powerUpStatus_), 4);
  // Gives the flag a known value, so the check after the weather arrow can tell whether that arrow
  // disturbed it.
  main->powerUps = true;
  c->WeatherButtonRight();
  EXPECT_EQ(engine.prefs().get(keys::weatherStatus_), 9);
  EXPECT_TRUE(main->powerUps);
  EXPECT_FALSE(obj("rainObj").activeSelf());
}

TEST_F(Outfits, TheSettingsBackButtonDoesWhatTheBackKeyDoesThere) {
  launch();
  c->MatchSettingsPanelPanelIn();
  // A frame has to pass with the settings open before the back button is pressed, and another
  // after it so that the switch back to the outfit screen is complete.
  engine.runFrames(1);
  press("matchSettingsBackButton");
  engine.runFrames(1);
  EXPECT_FALSE(main->matchSettingsEnable);
  EXPECT_TRUE(main->redCostimizeEnable) << "the outfit screen of the path opens again";
}
