// Outfits, the form shop and the match options, through the real scene.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "content/CustomizeUi.h"
#include "content/ShopData.h"
#include "customization/Customization.h"
#include "match/StoredKeys.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/GameFixture.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

// The position in this list is the slot number used elsewhere: 0 blue pivot, 1 blue guard, 2 red
// pivot, 3 red guard. The same order holds for formLocked, startDummyPositions and the slot
// arguments of formDistance.
const char* const kSlots[4] = {"bluepivot", "blueguard", "redpivot", "redguard"};
// Entries 0 and 1 are the blue bodies, 2 and 3 the red ones. The ring test compares colours by
// these positions, so the order matters.
const char* const kBodyNamesForLooks[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1",
                                           "RedPlayer2"};

// Owns a fresh directory for one test's store and deletes it at the end of the scope. Declare it
// before any Engine that opens a file in it, so that the engine is destroyed first and the
// directory last.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place with a unique suffix, so it needs a
    // writable string. After the call the pattern holds the real path.
    std::string pattern = (fs::temp_directory_path() / "trelvado-outfits-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload reports a failed removal through ec instead of throwing, which
    // matters because an exception leaving a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path file() const { return path_ / "prefs.sqlite"; }

 private:
  fs::path path_;
};

// The texture a model's shirt shows: a pitch body by name, or a preview figure's.
TexturePtr shirtOf(Scene& scene, const std::string& model) {
  // The lookup includes inactive objects because preview figures are switched off while another
  // tab is open, and their shirts are still checked then. A missing spine or renderer gives null
  // rather than a crash.
  GameObject* spine = scene.findIncludingInactive(model + "Spine_jnt");
  if (!spine) return nullptr;
  auto* r = spine->getComponent<MeshRenderer>();
  return r ? r->material.texture : nullptr;
}

// The shared fixture supplies the built scene, and each test calls launch() itself. That leaves
// room to change stored values, the platform or the price list first, for the tests that need
// start-up to see them.
class Outfits : public tv::testing::GameFixture {
 protected:
  // The component is looked up as soon as the scene is built, so c can be used before launch().
  Outfits() { c = built.mainObj->getComponent<Customization>(); }

  // One frame runs after opening so the screen's own updates are done before a test reads it. A
  // failed ASSERT here leaves only this helper; the test body goes on.
  void open(bool onePlayer) {
    ASSERT_TRUE(openScreenForPicture(engine.scene(), onePlayer ? "outfits1p" : "outfits2p"));
    engine.runFrames(1);
  }
  // Presses by object name and then runs one frame, so the effects of the click can be checked on
  // the next line. Fades take longer and need their own runSeconds.
  void press(const std::string& name) {
    ASSERT_TRUE(pressButton(engine.scene(), name)) << name;
    engine.runFrames(1);
  }
  // The object must carry a Label, since the result of getComponent is dereferenced unchecked.
  std::string text(const std::string& name) { return obj(name).getComponent<Label>()->text; }
  // Counts an object as shown only if its parents are active too. Tests that care about the
  // object's own switch use activeSelf instead.
  bool shown(const std::string& name) { return obj(name).activeInHierarchy(); }
  int gold() { return engine.prefs().get(keys::currentGold_); }

  Customization* c = nullptr;
};

}  // namespace

TEST_F(Outfits, FreshStoreGivesEveryPlayerGoldAndFormZeroOnlyAndASecondLaunchLoadsTheFlags) {
  TempDir dir;
  // Builds the stored name of one slot's lock flag for form k, from the same table of slot names
  // that the game code exposes.
  auto lockKey = [](int slot, int k) {
    return keys::formalarLockStatus(keys::formLockSlots[static_cast<size_t>(slot)].name, k);
  };
  {
    // The inner scope ends the first launch and closes its store before the second Engine opens
    // the same file.
    Engine first(SqlitePrefs::open(dir.file()));
    GameScene scene = buildGameScene(first);
    first.runSeconds(0.25);
    EXPECT_EQ(first.prefs().get(keys::currentGold_), 150);
    EXPECT_EQ(first.prefs().get(keys::FirstLogin), 1);
    auto* cust = scene.mainObj->getComponent<Customization>();
    for (int s = 0; s < 4; ++s)
      for (int k = 0; k < 40; ++k) {
        // A stored 0 means owned and 1 means locked, so form 0 alone starts out owned in each
        // slot.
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
    // 90 differs from the starting 150, so a repeated grant in the second launch would show,
    // whether it replaced the balance or added to it.
    first.prefs().set(keys::currentGold_, 90);
  }
  Engine second(SqlitePrefs::open(dir.file()));
  GameScene scene = buildGameScene(second);
  second.runSeconds(0.25);
  auto* cust = scene.mainObj->getComponent<Customization>();
  EXPECT_EQ(second.prefs().get(keys::currentGold_), 90) << "no second grant";
  EXPECT_FALSE(cust->formLocked(2, 7));
  // Only slot 2's flag was written for form 7, so slot 0 must still be locked: flags load slot by
  // slot. Sharing among slots happens at purchase, not at load.
  EXPECT_TRUE(cust->formLocked(0, 7));
  EXPECT_TRUE(cust->formLocked(1, 3));
  EXPECT_TRUE(cust->formLocked(1, 4));
  EXPECT_FALSE(cust->formLocked(3, 0));
}

TEST_F(Outfits, OnlyAnAuthoringRunStartsRich) {
  // Set before launch(), because the starting gold is handed out during start-up. Other runs in
  // these tests begin with 150.
  engine.platform = RuntimePlatform::DesktopAuthoring;
  launch();
  EXPECT_EQ(gold(), 1500000);
}

TEST_F(Outfits, BuyingAFormUnlocksItForEverySlotAndCommitsItForTheBuyerOnly) {
  launch();
  open(false);
  press("redguardTab");
  // Twelve steps right from form 0 lead to index 12. The counter and the dialog text count from
  // one, so both call it form 13.
  for (int i = 0; i < 12; ++i) press("redguardRightButton");
  EXPECT_EQ(text("redguard_Counterform"), "13 / 40");
  ASSERT_TRUE(shown("BUYCURRENTFORMredguard"));
  // While a locked form is on show the buy button takes the place of the start button, so a match
  // can't be started in a form that is not owned.
  EXPECT_FALSE(shown("_2playersStartButton"));
  // The price comes from the parsed list, so the test holds when the shop's prices change.
  const int price = c->formaFiyatListesiGoldint[12];
  EXPECT_EQ(text("priceBUYCURRENTFORMredguard"), std::to_string(price));

  // One gold short: the dialog opens, nothing else changes.
  engine.prefs().set(keys::currentGold_, price - 1);
  press("BUYCURRENTFORMredguard");
  EXPECT_TRUE(main->insufficientGoldFormOpenFlag);
  EXPECT_TRUE(shown("insuffGoldinFormPanel"));
  EXPECT_EQ(gold(), price - 1);
  EXPECT_TRUE(c->formLocked(3, 12));
  // sira_redguard holds the committed form. Browsing to form 12 has not touched it, and neither
  // has the refused purchase.
  EXPECT_EQ(engine.prefs().get(keys::sira_redguard), 0);
  EXPECT_TRUE(Log::instance().contains("no money"));
  press("insuffGoldinFormPanelCloseButton");
  EXPECT_FALSE(main->insufficientGoldFormOpenFlag);

  // Enough gold: the purchase waits for a yes; cancel and the back key buy nothing.
  engine.prefs().set(keys::currentGold_, price + 25);
  press("BUYCURRENTFORMredguard");
  EXPECT_TRUE(shown("buyConfirmPanel"));
  EXPECT_EQ(text("buyConfirmPanelText"), "Form 13 costs " + std::to_string(price) +
                                             " gold. Once bought, every player can wear it.");
  // The dialog needs time to fade in before it can take presses or cover what lies behind it.
  engine.runSeconds(0.3);
  {
    // Hit-tests the centre of an arrow under the dialog. The topmost widget there must be the
    // dialog's dim layer, otherwise the player could change the form while being asked about it.
    const Widget* top =
        hitTest(engine.scene(), canvasRect(obj("redguardLeftButton").require<Widget>()).center);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->gameObject().name(), "buyConfirmPanelDim") << "the question covers the screen";
  }
  press("buyConfirmPanelCloseButton");
  // The panel stays active while it fades out, so its state is read only after the fade.
  engine.runSeconds(0.4);
  EXPECT_FALSE(shown("buyConfirmPanel"));
  press("BUYCURRENTFORMredguard");
  pressBack();
  engine.runSeconds(0.4);
  EXPECT_FALSE(shown("buyConfirmPanel"));
  EXPECT_TRUE(main->redCostimizeEnable) << "the back key closed the question only";
  EXPECT_EQ(gold(), price + 25);
  EXPECT_TRUE(c->formLocked(3, 12));
  press("BUYCURRENTFORMredguard");
  engine.runSeconds(0.3);
  press("buyConfirmPanelBuyButton");
  EXPECT_TRUE(Log::instance().contains("buy with gold"));
  // The balance was price + 25, so one charge leaves exactly 25. A second charge or a charge on
  // cancel would show here.
  EXPECT_EQ(gold(), 25);
  EXPECT_EQ(obj("customizeGoldBarLabel").getComponent<Label>()->text, "25");
  EXPECT_EQ(engine.prefs().get(keys::sira_redguard), 12);
  // Both the flags in memory and the stored ones are checked for all four slots, since the
  // purchase has to update the two together.
  for (int s = 0; s < 4; ++s) {
    EXPECT_FALSE(c->formLocked(s, 12)) << s;
    EXPECT_EQ(engine.prefs().getInt(
                  keys::formalarLockStatus(keys::formLockSlots[static_cast<size_t>(s)].name, 12)),
              0);
  }
  // The form is unlocked for the other three slots but not put on them; their committed index
  // stays 0.
  for (IntKey other : {keys::sira_bluepivot, keys::sira_blueguard, keys::sira_redpivot})
    EXPECT_EQ(engine.prefs().get(other), 0) << other.name;
  EXPECT_FALSE(shown("BUYCURRENTFORMredguard"));
  EXPECT_TRUE(shown("_2playersStartButton"));
  EXPECT_EQ(shirtOf(engine.scene(), "RedPlayer2"), c->Red_formalar[12]);

  // Owned now: pressing buy again through the operation charges nothing.
  c->BuyFormredguard();
  EXPECT_EQ(gold(), 25);
}

// A child process plays and buys, then reports through a pipe and waits to be killed with SIGKILL.
// The parent reopens the store, so only what the purchase itself wrote to disk can be found there.
TEST(OutfitsOnDisk, ABalanceSpentSurvivesAKillRightAfterThePurchase) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The fork comes before this test opens an Engine, so no database connection is carried across
  // into the child, which SQLite does not allow.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    Engine e(SqlitePrefs::open(dir.file()));
    GameScene scene = buildGameScene(e);
    e.runSeconds(0.25);
    openScreenForPicture(e.scene(), "outfits2p");
    auto* cust = scene.mainObj->getComponent<Customization>();
    // The operations are called directly here instead of through buttons, so the child needs no
    // frames between steps and meets no confirmation dialog.
    cust->redguard();
    for (int i = 0; i < 12; ++i) cust->redguardRight();
    // The balance must cover the price of form 12, or the purchase would be refused and the
    // parent's checks would fail.
    e.prefs().set(keys::currentGold_, 1000);
    cust->BuyFormredguard();
    const char done = 1;
    // If the byte cannot be sent the child leaves with code 2. _exit skips destructors and exit
    // handlers, so nothing is tidied up on this way out either.
    if (write(fds[1], &done, 1) != 1) _exit(2);
    pause();  // killed here, before anything could tidy up
    _exit(0);
  }
  // The parent has to close its own copy of the write end. With it open, a child that died early
  // would leave the read below waiting forever instead of seeing end of file.
  close(fds[1]);
  char done = 0;
  // Blocks until the child reports that the purchase has returned, so the kill can't come too
  // early.
  ASSERT_EQ(read(fds[0], &done, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  // Waiting reaps the child and makes sure that it is gone, along with its hold on the database,
  // before the store is opened again.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Proves the child died from the signal. A normal exit would mean that the test had not shown
  // what it claims.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  close(fds[0]);

  auto prefs = SqlitePrefs::open(dir.file());
  // No scene exists in the parent, so the price is read from the shop data itself.
  const int price = loadShopData(assetsDir()).prices[12];
  EXPECT_EQ(prefs->get(keys::currentGold_), 1000 - price);
  EXPECT_EQ(prefs->get(keys::sira_redguard), 12);
  // The red guard was the buyer, yet the blue pivot's flag must be on disk too: the unlocking for
  // all slots has to survive the kill along with the charge.
  EXPECT_EQ(prefs->getInt("formalarLockStatusBluePivot12"), 0);
}

TEST_F(Outfits, BrowsingWrapsAndDressesThePitchBodyAndBackPutsTheCommittedFormBack) {
  launch();
  open(true);
  // from is the stored preview index before the press, to the index after it, and counter the
  // one-based text that belongs to to.
  struct Case {
    int from;
    const char* arrow;
    int to;
    const char* counter;
  };
  // Right from 39 wraps to 0 and left from 0 wraps to 39. An index outside 0 to 39 enters at an
  // end: right from 57 gives 0, left from -3 gives 39.
  const Case cases[] = {{39, "bluepivotRightButton", 0, "1 / 40"},
                        {0, "bluepivotLeftButton", 39, "40 / 40"},
                        {7, "bluepivotRightButton", 8, "9 / 40"},
                        {57, "bluepivotRightButton", 0, "1 / 40"},
                        {-3, "bluepivotLeftButton", 39, "40 / 40"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from);
    // sira_bluepivot2 holds the form being previewed, sira_bluepivot the committed one. The arrows
    // start from the stored preview, so each case can begin at a chosen index.
    engine.prefs().set(keys::sira_bluepivot2, k.from);
    press(k.arrow);
    EXPECT_EQ(engine.prefs().get(keys::sira_bluepivot2), k.to);
    EXPECT_EQ(text("bluepivot_Counterform"), k.counter);
    EXPECT_EQ(shirtOf(engine.scene(), "BluePlayer1"), c->Blue_formalar[static_cast<size_t>(k.to)]);
    EXPECT_EQ(shirtOf(engine.scene(), "dummybluepivot"),
              c->Blue_formalar[static_cast<size_t>(k.to)]);
    // Only form 0 is owned in a fresh store, so exactly one of the buy and start buttons is shown
    // for each form.
    EXPECT_EQ(shown("BUYCURRENTFORMbluepivot"), k.to != 0);
    EXPECT_EQ(shown("_1playerStartButton"), k.to == 0);
  }
  // The last case leaves the locked form 39 on show. Leaving the screen must drop it and dress
  // both the pitch body and the hidden figure in form 0 again.
  press("customizeBackButton");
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
  // Changes only the flag in memory, and does so after launch(), because start-up loads the flags
  // from the store.
  c->formalarLockStatusRedPivot[3] = false;  // as if bought earlier
  press("redpivotTab");
  for (int i = 0; i < 3; ++i) press("redpivotRightButton");
  EXPECT_FALSE(shown("BUYCURRENTFORMredpivot")) << "form 3 is owned";
  press("redguardTab");
  for (int i = 0; i < 2; ++i) press("redguardRightButton");
  EXPECT_TRUE(shown("BUYCURRENTFORMredguard"));
  // Moves away from the red guard's tab while its locked form 2 is on show. The preview key and
  // the committed key must both be 0 afterwards, while the red pivot's owned form 3 stays
  // committed.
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
  // The one-player path opens on the blue pivot and offers the blue tabs only; the two-player path
  // opens on the red pivot and offers all four.
  for (const Case& k : {Case{true, "dummybluepivot", false, "BackgroundBlue"},
                        Case{false, "dummyredpivot", true, "BackgroundRed"}}) {
    SCOPED_TRACE(k.figure);
    open(k.onePlayer);
    EXPECT_TRUE(main->redCostimizeEnable);
    for (const char* slot : kSlots) {
      const std::string s = slot;
      // substr(5) cuts off "dummy", so "dummyredpivot" is compared as "redpivot". Just one of the
      // four figures may be visible.
      EXPECT_EQ(shown("dummy" + s), s == std::string(k.figure).substr(5)) << s;
      // rfind with position 0 is a prefix test: blue tabs are expected on both paths, red ones
      // only where the case says so.
      EXPECT_EQ(shown(s + "Tab"), s.rfind("blue", 0) == 0 || k.redTabs) << s;
    }
    EXPECT_TRUE(shown(k.background));
    EXPECT_EQ(text("customizemainlabel"), "GOAL KEEPER");
    press("blueguardTab");
    EXPECT_EQ(text("customizemainlabel4"), "STRIKER");
    EXPECT_TRUE(shown("BackgroundBlue"));
    EXPECT_FALSE(shown("BackgroundRed"));
    // Closes the screen, so the second case opens from the same state as the first.
    c->successcloseCustomize();
    engine.runSeconds(0.3);
    EXPECT_FALSE(obj("blueCustPanel").activeSelf());
  }
}

TEST_F(Outfits, TheCatalogueSharesEveryFormButTheFirstAndBadCommittedKeysChangeNothing) {
  // Both values lie outside 0 to 39 and are stored before launch(), since start-up is what reads
  // the committed forms and dresses the bodies.
  engine.prefs().set(keys::sira_blueguard, 57);
  engine.prefs().set(keys::sira_redpivot, -3);
  launch();
  ASSERT_EQ(c->customizeRange, 40);
  // Form 0 is each side's own kit, so the two lists differ there. From form 1 on the sides share
  // textures, which form 5 stands for here.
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
  EXPECT_EQ(keeper, shirtOf(engine.scene(), "RedPlayer2"));
  // The texture must come from the red list; a null or foreign texture would also have passed the
  // comparison of the two bodies above.
  EXPECT_NE(std::find(c->Red_formalar.begin(), c->Red_formalar.end(), keeper),
            c->Red_formalar.end());
  EXPECT_EQ(engine.prefs().get(keys::sira_redpivot), 0);
  c->foundOppForms(100);  // more than there is room for: fills what there is
  for (int v : c->oppFoundedForms1) EXPECT_TRUE(v >= 0 && v < 40);
}

TEST_F(Outfits, APriceThatIsNotANumberTakesItsFormOutOfTheShop) {
  // The strings are changed before launch(), which turns them into integers. "12a" must be refused
  // as a whole, although std::stoi would read it as 12, and a negative number is no price either.
  // Both become -1.
  c->formaFiyatListesiGold[9] = "12a";
  c->formaFiyatListesiGold[10] = "-5";
  launch();
  EXPECT_EQ(c->formaFiyatListesiGoldint[9], -1);
  EXPECT_EQ(c->formaFiyatListesiGoldint[10], -1);
  EXPECT_EQ(c->formaFiyatListesiGoldint[11], std::stoi(c->formaFiyatListesiGold[11]));
  open(true);
  // Starting the preview at 8 lets one press to the right reach form 9, the one without a valid
  // price.
  engine.prefs().set(keys::sira_bluepivot2, 8);
  press("bluepivotRightButton");
  press("BUYCURRENTFORMbluepivot");
  // The balance is still the starting 150, so the refusal neither charges gold nor pays any out,
  // as subtracting a price of -1 would.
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
  // openOp is a plain function pointer, which works because the lambdas below capture nothing.
  // parks tells whether the dialog moves the figures out of view.
  struct Case {
    void (*openOp)(MainScript&);
    const char* closeButton;
    const char* panel;
    bool parks;
  };
  const Case cases[] = {
      {[](MainScript& m) { m.insuffGold_formOpen(); }, "insuffGoldinFormPanelCloseButton",
       "insuffGoldinFormPanel", true},
      {[](MainScript& m) { m.inGoldPanelOpen(); }, "clickGoldPanelCloseButton", "clickGoldPanel",
       true},
      {[](MainScript& m) { m.insuffGoldOpen(); }, "insuffPanelCloseButton", "insuffPanel", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.panel);
    k.openOp(*main);
    engine.runFrames(2);
    EXPECT_TRUE(shown(k.panel));
    // Vec3(1000.0f) sets all three coordinates to 1000, the place where figures are parked. The
    // insuffPanel dialog must leave the figure where it is.
    EXPECT_EQ(figure.transform().position() == Vec3(1000.0f), k.parks);
    // The figure must be home one frame after the press, while the panel is only switched off once
    // its fade is over.
    press(k.closeButton);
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
  engine.runSeconds(0.4);  // the panel fades in; a button faded to nothing takes no press
  // The weather runs in a ring of normal, rain, snow. Left from normal wraps to snow and left
  // again gives rain; two presses to the right go back through snow to normal, stored as 0.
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

  // There are only two states, so either arrow flips the setting. The stored 0 stands for on,
  // which is why a fresh store starts with power-ups enabled.
  press("powerUpRightButton");
  EXPECT_EQ(text("powerUpValue"), "OFF");
  EXPECT_FALSE(main->powerUps);
  press("powerUpLeftButton");
  EXPECT_EQ(text("powerUpValue"), "ON");
  EXPECT_TRUE(main->powerUps);
  EXPECT_EQ(engine.prefs().get(keys::powerUpStatus_), 0);

  c->MatchSettingsPanelPanelOut();
  EXPECT_FALSE(main->matchSettingsEnable);
  engine.runSeconds(0.4);
  EXPECT_FALSE(obj("MatchSettingsPanel").activeSelf());
}

TEST_F(Outfits, AnOddStoredOptionIsLeftAloneButTheWeatherArrowStillApplies) {
  // Neither 4 nor 9 is an option the arrows can produce. They are stored before launch(), so that
  // start-up meets them too.
  engine.prefs().set(keys::powerUpStatus_, 4);
  engine.prefs().set(keys::weatherStatus_, 9);
  launch();
  EXPECT_EQ(text("powerUpValue"), "") << "left as the scene made it";
  c->powerUpButtonRight();
  EXPECT_EQ(engine.prefs().get(keys::powerUpStatus_), 4);
  // Set by hand to give a known value, so the check after the weather arrow shows whether that
  // arrow disturbed the power-up setting.
  main->powerUps = true;
  c->WeatherButtonRight();
  EXPECT_EQ(engine.prefs().get(keys::weatherStatus_), 9);
  EXPECT_TRUE(main->powerUps);
  EXPECT_FALSE(obj("rainObj").activeSelf());
}

TEST_F(Outfits, TheSettingsBackButtonDoesWhatTheBackKeyDoesThere) {
  launch();
  c->MatchSettingsPanelPanelIn();
  engine.runFrames(1);
  press("matchSettingsBackButton");
  engine.runFrames(1);
  EXPECT_FALSE(main->matchSettingsEnable);
  // Leaving the settings leads one step back along the path, not out to the menu.
  EXPECT_TRUE(main->redCostimizeEnable) << "the outfit screen of the path opens again";
}

// ---- Sprite outfits ----

namespace {

// Passes null through, so a failed lookup gives null here instead of a call on a missing object.
const MeshRenderer* lookOf(GameObject* o) { return o ? o->getComponent<MeshRenderer>() : nullptr; }

// Every object of that name, shown or not: both dummies of a side carry their side's names.
std::vector<GameObject*> allNamed(Scene& scene, const std::string& name) {
  // Walks down from the scene's roots with an explicit stack, without looking at active flags. The
  // order of the result carries no meaning; callers check the count and then every entry.
  std::vector<GameObject*> out;
  std::vector<Transform*> stack;
  for (GameObject* r : scene.roots()) stack.push_back(&r->transform());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().name() == name) out.push_back(&t->gameObject());
    for (Transform* c : t->children()) stack.push_back(c);
  }
  return out;
}

}  // namespace

// Each item's two arrows browse the side's stored index with the wrap of the form arrows, and
// what they show is worn at once by both bodies of that side on the pitch and by its dummies.
TEST_F(Outfits, TheLookArrowsWrapTheStoredIndexAndDressTheSidesBodiesAndDummies) {
  launch();
  open(false);
  const int hairs = static_cast<int>(c->hairs.size());
  const int shirts = static_cast<int>(c->shirts.size());
  const int shoes = static_cast<int>(c->shoes.size());
  // The steps below go up to look 2 and to the last look. With at least four entries, look 0, look
  // 2 and the last one are all different.
  ASSERT_GE(hairs, 4);
  ASSERT_GE(shirts, 4);
  ASSERT_GE(shoes, 4);
  Scene& scene = engine.scene();
  // The tagged looks of both players of a side and its named dummies show entry k.
  auto expectWorn = [&](const std::string& side, const char* item, int k) {
    // A failed ASSERT inside this lambda ends only the lambda, not the test. The local named main
    // hides the fixture's member of the same name.
    const bool red = side == "red";
    const std::string what(item);
    const std::vector<TexturePtr>& main = what == "Hair"    ? c->hairs
                                          : what == "Shirt" ? c->shirts
                                                            : c->shoes;
    // Shoes have no outline textures, so the pointer is null for them, and the code below expects
    // two shoe objects with the same texture instead.
    const std::vector<TexturePtr>* outline = what == "Hair"    ? &c->hairs_outlines
                                             : what == "Shirt" ? &c->shirts_outlines
                                                               : nullptr;
    // The pairs hold pointers into the catalogue's vectors, so those must not be resized while the
    // lambda runs.
    std::vector<std::pair<std::string, const TexturePtr*>> tagged, named;
    for (const char* p : {"1", "2"}) {
      // Builds the tags for each player: side red, player 1 and Hair give "red1Hair" and
      // "red1HairOutline", while Shoes give "red1Shoes1" and "red1Shoes2".
      std::string base = side;
      base += p;
      base += what;
      if (!outline) {
        tagged.push_back({base + "1", &main[static_cast<size_t>(k)]});
        tagged.push_back({base + "2", &main[static_cast<size_t>(k)]});
      } else {
        tagged.push_back({base, &main[static_cast<size_t>(k)]});
        tagged.push_back({base + "Outline", &(*outline)[static_cast<size_t>(k)]});
      }
    }
    // The names on the dummies follow no single pattern: the shirt's texture sits on the object
    // with the bare dummy name, so each item lists its names separately.
    const std::string caps = red ? "REDCustomizeDummy" : "BLUECustomizeDummy";
    if (what == "Hair") {
      const std::string d = red ? "DummyRedHair" : "DummyBlueHair";
      named = {{d, &main[static_cast<size_t>(k)]},
               {d + "Outline", &(*outline)[static_cast<size_t>(k)]}};
    } else if (what == "Shirt") {
      named = {{caps, &main[static_cast<size_t>(k)]},
               {caps + "ShirtOutline", &(*outline)[static_cast<size_t>(k)]}};
    } else {
      named = {{caps + "Shoes1", &main[static_cast<size_t>(k)]},
               {caps + "Shoes2", &main[static_cast<size_t>(k)]}};
    }
    for (const auto& [tag, tex] : tagged) {
      const std::vector<GameObject*> found = scene.findGameObjectsWithTag(tag);
      // A tag must match one object only. A second object with the same tag could keep an old look
      // without being noticed.
      ASSERT_EQ(found.size(), 1u) << tag;
      EXPECT_EQ(lookOf(found[0])->material.texture, *tex) << tag << " should wear look " << k;
    }
    for (const auto& [name, tex] : named) {
      const std::vector<GameObject*> found = allNamed(scene, name);
      ASSERT_EQ(found.size(), 2u) << name << ": one on each dummy of the side";
      for (GameObject* o : found)
        EXPECT_EQ(lookOf(o)->material.texture, *tex) << name << " should wear look " << k;
    }
  };
  // Checks the starting state first, so that later failures can be put down to the presses.
  for (const char* side : {"blue", "red"})
    for (const char* item : {"Hair", "Shirt", "Shoes"}) expectWorn(side, item, 0);

  // Left on look 0 wraps to the last one, Right on the last one back to 0; the other side and
  // the other items keep theirs.
  press("redguardTab");
  press("redHairLeftButton");
  // One key, red1hair, holds the look for the whole red side; there is no separate index for its
  // second player.
  EXPECT_EQ(engine.prefs().get(keys::red1hair), hairs - 1);
  EXPECT_EQ(text("redHairCounter"), std::to_string(hairs) + " / " + std::to_string(hairs));
  expectWorn("red", "Hair", hairs - 1);
  expectWorn("blue", "Hair", 0);
  press("redHairRightButton");
  EXPECT_EQ(engine.prefs().get(keys::red1hair), 0);
  for (int i = 0; i < 2; ++i) press("redShoesRightButton");
  expectWorn("red", "Shoes", 2);
  expectWorn("red", "Shirt", 0);

  press("bluepivotTab");
  // As many presses as there are shirts make a full round back to 0, and the extra one ends on 1.
  for (int i = 0; i < shirts + 1; ++i) press("blueShirtRightButton");
  EXPECT_EQ(engine.prefs().get(keys::blue1shirt), 1);
  expectWorn("blue", "Shirt", 1);
  press("blueHairRightButton");
  press("blueHairRightButton");
  expectWorn("blue", "Hair", 2);
  // A hair style is a shape: the pitch body's hair changed its block with the style.
  const Vec3 styled = lookOf(scene.findWithTag("blue1Hair"))->size;
  // Two steps back from style 2 return to style 0, whose block must have a different size.
  press("blueHairLeftButton");
  press("blueHairLeftButton");
  EXPECT_NE(lookOf(scene.findWithTag("blue1Hair"))->size, styled);

  // An odd stored index re-enters the looks at an end; start-up leaves the side as it is.
  engine.prefs().set(keys::blue1shoes, 57);
  // Runs the start-up step again by hand, now with 57 in the store. It must log the odd index and
  // leave it stored, so that the next press can show how the arrow deals with it.
  c->StartOutfitControl();
  EXPECT_TRUE(Log::instance().contains(
      "look 57 of blue1shoes is not in the catalogue; the side keeps its look"));
  press("blueShoesRightButton");
  EXPECT_EQ(engine.prefs().get(keys::blue1shoes), 0);
  // The other end: left from -4 goes to the last look, as it does from 0.
  engine.prefs().set(keys::blue1shoes, -4);
  press("blueShoesLeftButton");
  EXPECT_EQ(engine.prefs().get(keys::blue1shoes), shoes - 1);
}

// The chosen looks are stored: the next launch dresses both sides in them before the menu.
TEST(OutfitLaunches, TheStoredLooksAreWornFromStartUp) {
  TempDir dir;
  {
    // The scope closes the first launch's store before the second opens it. The looks are written
    // after start-up, so only the second launch can have put them on.
    Engine first(SqlitePrefs::open(dir.file()));
    buildGameScene(first);
    first.runSeconds(0.25);
    first.prefs().set(keys::red1hair, 3);
    first.prefs().set(keys::blue1shirt, 2);
    first.prefs().set(keys::blue1shoes, 1);
  }
  Engine second(SqlitePrefs::open(dir.file()));
  GameScene built = buildGameScene(second);
  second.runSeconds(0.25);
  const auto& c = built.mainObj->require<Customization>();
  Scene& scene = second.scene();
  // Player 2 is checked against red1hair on purpose, since both players of a side wear the one
  // stored look. Blue's hair, left unset below, must stay at look 0.
  EXPECT_EQ(lookOf(scene.findWithTag("red2Hair"))->material.texture, c.hairs[3]);
  EXPECT_EQ(lookOf(scene.findWithTag("red1HairOutline"))->material.texture, c.hairs_outlines[3]);
  EXPECT_EQ(lookOf(scene.findWithTag("blue1Shirt"))->material.texture, c.shirts[2]);
  EXPECT_EQ(lookOf(scene.findWithTag("blue2Shoes2"))->material.texture, c.shoes[1]);
  EXPECT_EQ(lookOf(scene.findWithTag("blue1Hair"))->material.texture, c.hairs[0]);
  for (GameObject* o : allNamed(scene, "DummyRedHair"))
    EXPECT_EQ(lookOf(o)->material.texture, c.hairs[3]);
}

// ---- Telling the sides apart ----

// Whatever the seed, the computer's random form stands apart from the forms the player's side
// wears, and it is still drawn from many forms.
TEST_F(Outfits, TheComputersRandomFormIsFarFromTheBlueSidesFormsOverManySeeds) {
  launch();
  // Turns the texture a body wears back into its form index, taking the first match. It returns -1
  // if the texture is not in the red list, which the ASSERT_GE in the loop below catches.
  const auto formOf = [&](const char* body) {
    const TexturePtr t = shirtOf(engine.scene(), std::string(body));
    for (int k = 0; k < static_cast<int>(c->Red_formalar.size()); ++k)
      if (c->Red_formalar[static_cast<size_t>(k)] == t) return k;
    return -1;
  };
  // The blue default, and blue sides in forms whose colours many others share.
  for (auto [pivot, guard] : {std::pair{0, 0}, {5, 5}, {0, 12}, {8, 21}, {39, 2}}) {
    // Written straight to the committed keys, which the draw compares against; the red choice must
    // keep its distance from both.
    engine.prefs().set(keys::sira_bluepivot, pivot);
    engine.prefs().set(keys::sira_blueguard, guard);
    // Against some pairs of forms nothing in the catalogue stands that far: the farthest serve.
    float reach = 0.0f;
    // Counts the forms that reach the required distance, so the check on variety below can be fair
    // when few of them do.
    int reachable = 0;
    // A form's distance is the smaller of its distances to the blue pivot and the blue guard, and
    // reach is the best such value. The bar is the lower of reach and formContrast: with a
    // contrast of 0.5 and a reach of 0.3, say, the bar would be 0.3. The 1e-6 allows for rounding.
    for (int k = 0; k < static_cast<int>(c->Red_formalar.size()); ++k)
      reach = std::max(reach,
                       std::min(c->formDistance(2, k, 0, pivot), c->formDistance(3, k, 1, guard)));
    for (int k = 0; k < static_cast<int>(c->Red_formalar.size()); ++k)
      if (std::min(c->formDistance(2, k, 0, pivot), c->formDistance(3, k, 1, guard)) >=
          std::min(reach, c->formContrast) - 1e-6f)
        ++reachable;
    std::set<int> drawn;
    // Fixed seeds make the draws repeatable, so a failure names the seed that brings it back.
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      engine.random().seed(seed);
      c->randomCustFormsNormal();
      const int r1 = formOf("RedPlayer1");
      const int r2 = formOf("RedPlayer2");
      ASSERT_GE(r1, 0);
      ASSERT_EQ(r1, r2) << "one form dresses the side";
      const float d = std::min(c->formDistance(2, r1, 0, pivot), c->formDistance(3, r1, 1, guard));
      EXPECT_GE(d, std::min(reach, c->formContrast) - 1e-6f)
          << "seed " << seed << ": red form " << r1 << " against blue " << pivot << "/" << guard;
      drawn.insert(r1);
    }
    // Sixty draws must give at least four different forms, or all of them where fewer than four
    // qualify. This catches a draw that keeps picking the farthest form.
    EXPECT_GE(drawn.size(), std::min<size_t>(4u, static_cast<size_t>(reachable)))
        << "blue " << pivot << "/" << guard << ": still a random form";
    EXPECT_GE(reachable, 2) << "blue " << pivot << "/" << guard;
  }
  // The blue side's own default and the red default stand apart; the orange-blue and the
  // blue-yellow forms do not stand apart from the blue default.
  EXPECT_GE(c->formDistance(2, 0, 0, 0), c->formContrast);
  std::vector<int> close;
  // Starts at 1 because form 0 is each side's own kit, and that pair has just been checked.
  for (int k = 1; k < static_cast<int>(c->Blue_formalar.size()); ++k)
    if (c->formDistance(2, k, 0, 0) < c->formContrast) close.push_back(k);
  EXPECT_GE(close.size(), 10u) << "the forms sharing a colour with blue's are left out";
}

// Each body has a ring of its side's colour on the grass under it, wide enough to read at
// 1280x720, and it goes where the body goes.
TEST_F(Outfits, EveryBodyCarriesARingOfItsSidesColourThatFollowsIt) {
  launch();
  main->_1player = true;
  main->newRound();
  // Gives the new round time to place the bodies and lets the rings catch up before positions are
  // compared.
  engine.runSeconds(2.0);
  Color colours[4];
  for (int i = 0; i < 4; ++i) {
    const std::string body = kBodyNamesForLooks[i];
    GameObject& shadow = obj("playerShadow_" + body);
    // The ring is looked up as a child of the body's shadow object, not of the body itself.
    Transform* ring = shadow.transform().find("sideMarker");
    ASSERT_TRUE(ring) << body;
    const MeshRenderer* r = ring->gameObject().getComponent<MeshRenderer>();
    ASSERT_TRUE(r && ring->gameObject().activeInHierarchy()) << body;
    EXPECT_GE(r->size.x, 1.0f) << body << ": about a body's width and more";
    colours[i] = r->material.color;
    const Vec3 at = ring->position();
    const Vec3 pelvis = obj(body).transform().position();
    // Only the distance across the ground counts, because the body's position is well above the
    // ring. The 0.6 leaves room for a body that leans or moves.
    EXPECT_LT(std::hypot(at.x - pelvis.x, at.z - pelvis.z), 0.6f) << body;
    EXPECT_LT(at.y, 0.1f) << body << ": on the grass";
  }
  EXPECT_EQ(colours[0], colours[1]);
  EXPECT_EQ(colours[2], colours[3]);
  // The gap of 0.5 between the channels asks for a clearly blue or red ring, not merely one with a
  // slight tint.
  EXPECT_GT(colours[0].b, colours[0].r + 0.5f) << "blue's ring is blue";
  EXPECT_GT(colours[2].r, colours[2].b + 0.5f) << "red's ring is red";
}
