/*
 * Puts the bodies of a whole match scene through presses, stuns, resets, kicks and freezes, and
 * checks what the following moments of simulation make of them. The scene tests first let the
 * bodies come to rest, then call a body's methods directly and read back its flags, its leg joint
 * and the recorded sounds. Simulated time passes in the engine's run calls, so the waits are
 * picked to end clearly before or after a cooldown, a tween or a lock. The kick tests hand made-up
 * contacts to a part's sensor, and the last test loads tuning files without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/BodyTuning.h"
#include "platform/audio.h"
#include "platform/physics3d.h"
#include "players/CheckOnGorund.h"
#include "players/PlayerController2.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

class Players : public GameFixture {
 protected:
  // Dereferences the lookup unchecked, so the name must belong to an object that carries a
  // controller.
  PlayerController2& pc(const char* name) { return *obj(name).getComponent<PlayerController2>(); }
  // Turns a pitch counted up to 360 into a signed lean: 350 becomes -10 and 20 stays 20. Without
  // this a body tipped slightly backwards would look almost fully turned over to the abs() checks.
  static float lean(const PlayerController2& p) {
    const float a = p.pitchAngle();
    return a > 180.0f ? a - 360.0f : a;
  }
  static bool footDown(const PlayerController2& p) {
    return p.leftLegOnGround || p.rightLegOnGround;
  }
  // The cast is unchecked and relies on the fixture's engine having been built with the recording
  // backend.
  RecordingAudioBackend& audio() { return static_cast<RecordingAudioBackend&>(engine.audio()); }
  // Settles the bodies on the pitch.
  void settle() { engine.runSeconds(1.0); }
};

// Looks once a second instead of at the end, so a body that falls and gets up again in between has
// a chance to be caught.
TEST_F(Players, StandingBodiesStayUprightWithTheirFeetDown) {
  for (int s = 0; s < 10; ++s) {
    engine.runSeconds(1.0);
    for (const char* n : kBodyNames) {
      EXPECT_LT(std::abs(lean(pc(n))), 10.0f) << n << " after " << s + 1 << " s";
      EXPECT_TRUE(footDown(pc(n))) << n;
    }
  }
}

TEST_F(Players, APressJumpsSwingsTheLegAndLandsWithOneLandingSound) {
  settle();
  PlayerController2& p = pc("BluePlayer2");
  const float y0 = p.transform().position().y;
  // Drops the sounds made while settling, so the counts below belong to this press alone.
  audio().clear();
  p.KickHold();
  EXPECT_TRUE(p.isShootingNow);
  EXPECT_TRUE(p.jumpOnCD);
  EXPECT_EQ(audio().countOneShots("Jump"), 1u);
  EXPECT_EQ(audio().countOneShots("swooshBacak1"), 1u);
  float top = y0;
  bool left = false, back = false;
  engine.runUntil(
      [&] {
        top = std::max(top, p.transform().position().y);
        // The feet are still down in the first steps after the press, so "back" must wait for
        // "left"; otherwise the run would stop before take-off.
        left = left || !footDown(p);
        back = left && footDown(p);
        return back;
      },
      3.0);
  // The run also ends after 3 s without a landing, so these flags tell a finished jump from a
  // timeout.
  EXPECT_TRUE(left);
  EXPECT_TRUE(back);
  EXPECT_GT(top - y0, 0.3f);
  engine.runSeconds(0.5);
  // Both feet touch down, the landing sound plays once.
  EXPECT_EQ(audio().countOneShots("jumpDownSound"), 1u);
  EXPECT_FALSE(p.jumpOnCD);
}

TEST_F(Players, TheLegWindowFollowsTheTweensOutAndBack) {
  settle();
  PlayerController2& p = pc("RedPlayer2");
  CharacterJoint& leg = *p.legJoint();
  EXPECT_EQ(&leg.gameObject(), &obj("RedPlayer2LowerLeg_Left_jnt"));
  // Kept to show that the tween moves the limit angle and leaves the bounce of the limit alone.
  const float bounce = leg.highTwistLimit.bounciness;
  p.KickHold();
  engine.runSeconds(p.legShootTime * 0.5);
  // Half way out the lower limit must lie between its ends: a tween that had not begun would leave
  // it near the rest value of -5, and one that jumped would already show 98.
  EXPECT_GT(leg.lowTwistLimit.limit, 30.0f);
  EXPECT_LT(leg.lowTwistLimit.limit, 98.0f);
  engine.runSeconds(p.legShootTime * 0.5 + 0.05);
  EXPECT_FLOAT_EQ(leg.lowTwistLimit.limit, 98.0f);
  EXPECT_FLOAT_EQ(leg.highTwistLimit.limit, 100.0f);
  EXPECT_FLOAT_EQ(leg.highTwistLimit.bounciness, bounce);
  // The leg itself has swung far out towards the window.
  EXPECT_GT(leg.twistAngle(), 60.0f);
  p.KickRelease();
  // The flag drops at once on release, while the window still needs legReleaseTime to travel back.
  EXPECT_FALSE(p.isShootingNow);
  engine.runSeconds(p.legReleaseTime + 0.05);
  EXPECT_FLOAT_EQ(leg.lowTwistLimit.limit, -5.0f);
  EXPECT_FLOAT_EQ(leg.highTwistLimit.limit, 5.0f);
  // The leg is moved by physics and lags behind its window, so it gets extra time to come back in.
  engine.runSeconds(0.5);
  EXPECT_LT(std::abs(leg.twistAngle()), 20.0f);
}

// Forward is positive pitch for blue and negative for red, so red's 280 is a lean of -80 and its
// 300 one of -60. The rows put the change to the short kick between 30 and 70 degrees for blue and
// between 60 and 80 for red.
TEST_F(Players, AFarForwardBodyMakesAShortKickWithoutTheSwoosh) {
  settle();
  struct Case {
    const char* body;
    float pitch;
    float low;
    bool swoosh;
  };
  for (Case c :
       {Case{"BluePlayer2", 70.0f, 36.0f, false}, Case{"BluePlayer2", 30.0f, 98.0f, true},
        Case{"RedPlayer2", 280.0f, 36.0f, false}, Case{"RedPlayer2", 300.0f, 98.0f, true}}) {
    PlayerController2& p = pc(c.body);
    // Both bodies appear twice, and the leg is still held from the earlier row; it has to be
    // released before it can be pressed anew.
    p.KickRelease();
    // No step runs between this turn and the press, so balance and gravity cannot alter the pitch
    // that KickHold finds.
    p.transform().setRotation(quatFromEuler(Vec3(c.pitch, 0, 0)));
    audio().clear();
    p.KickHold();
    engine.runSeconds(p.legShootTime + 0.05);
    EXPECT_FLOAT_EQ(p.legJoint()->lowTwistLimit.limit, c.low) << c.body << " at " << c.pitch;
    EXPECT_EQ(audio().countOneShots("swooshBacak1"), c.swoosh ? 1u : 0u)
        << c.body << " at " << c.pitch;
    p.resetPlayerPhysicsValues();
    engine.runSeconds(0.2);
  }
}

TEST_F(Players, PressesAQuarterSecondApartAreSpamming) {
  settle();
  PlayerController2& p = pc("BluePlayer1");
  struct Step {
    double wait;
    bool spamming;
  };
  // The first press never marks it; 0.2 s after marks it; 0.3 s after clears it.
  for (Step s : {Step{0.0, false}, Step{0.2, true}, Step{0.3, false}, Step{0.15, true}}) {
    engine.runSeconds(s.wait);
    p.KickHold();
    EXPECT_EQ(p.isSpamming, s.spamming) << "press after " << s.wait << " s";
  }
  p.resetPlayerPhysicsValues();
  EXPECT_FALSE(p.isSpamming);
  EXPECT_FALSE(p.spamControlStarted());
  engine.runSeconds(0.2);
  p.KickHold();  // after a reset it is the first timed press again
  EXPECT_FALSE(p.isSpamming);
  EXPECT_FALSE(p.spamControlStarted());
}

TEST_F(Players, APressDuringTheCooldownIsNotTimedAndGivesNoJumpButSwingsTheLeg) {
  settle();
  PlayerController2& p = pc("BluePlayer2");
  p.KickHold();
  const float t1 = p.spamTime1();
  // Removes the first press's own jump and swoosh, leaving the second press to be counted by
  // itself.
  audio().clear();
  engine.runSeconds(0.05);
  ASSERT_TRUE(p.jumpOnCD);
  p.KickRelease();
  p.KickHold();
  // Both stored times stay as the first press left them, which is how the untimed second press
  // shows.
  EXPECT_EQ(p.spamTime1(), t1);
  EXPECT_EQ(p.spamTime2(), 0.0f);
  EXPECT_EQ(audio().countOneShots("Jump"), 0u);
  EXPECT_EQ(audio().countOneShots("swooshBacak1"), 1u);
  EXPECT_TRUE(p.isShootingNow);
  // Brings the time since the first press to 0.15 s; the second press has not prolonged the
  // cooldown.
  engine.runSeconds(0.1);
  EXPECT_FALSE(p.jumpOnCD);
}

TEST_F(Players, ResetStandsAToppledBodyUprightAndStill) {
  settle();
  PlayerController2& p = pc("BluePlayer2");
  p.KickHold();
  engine.runSeconds(0.3);
  p.KickHold();
  p.yikilFunc();
  engine.runSeconds(1.0);
  ASSERT_TRUE(p.isStunnedKafaPunch);
  p.resetPlayerPhysicsValues();
  // Placed before the next frame runs, so the distance check below measures what a single frame
  // moved.
  p.transform().setPosition(MainScript::kBluePlayer2Spot);
  EXPECT_FALSE(p.isStunnedKafaPunch);
  EXPECT_TRUE(p.balanceToBalance);
  EXPECT_FALSE(p.balanceToBalance4);  // the reset pause keeps the landing pause off for a moment
  engine.runFrames(1);
  EXPECT_LT(std::abs(lean(p)), 2.0f);
  EXPECT_LT(glm::length(p.r->velocity()), 0.5f);
  // The jointed parts must be still too: a leftover speed in one of them would pull the body
  // along.
  for (GameObject* part : p.physicsParts_)
    EXPECT_LT(glm::length(part->getComponent<Rigidbody>()->velocity()), 0.5f);
  EXPECT_NEAR(glm::distance(p.transform().position(), MainScript::kBluePlayer2Spot), 0.0f, 0.05f);
  p.KickRelease();  // the reset leaves the leg alone; kick-offs release both sides
  // The stun was 1 s old at the reset and lasts 2 s, so this wait runs well past the moment it
  // would have ended.
  engine.runSeconds(2.5);
  EXPECT_FALSE(p.isStunnedKafaPunch);  // the stopped stun never comes back to end itself
  EXPECT_LT(std::abs(lean(p)), 10.0f);
  EXPECT_TRUE(p.balanceToBalance4);
}

TEST_F(Players, AHeadStunTopplesTheBodyForTwoSecondsAndIsNotExtended) {
  settle();
  PlayerController2& p = pc("RedPlayer2");
  audio().clear();
  p.yikilFunc();
  EXPECT_TRUE(p.isStunnedKafaPunch);
  EXPECT_FALSE(p.balanceToBalance);
  EXPECT_EQ(audio().countOneShots("kafaPunch"), 2u);
  float most = 0.0f;
  // The condition is false throughout, which makes runUntil a sampler that keeps the largest lean
  // seen during 1.5 s.
  engine.runUntil(
      [&] {
        most = std::max(most, std::abs(lean(p)));
        return false;
      },
      1.5);
  p.yikilFunc();  // a second hard hit changes nothing
  EXPECT_EQ(audio().countOneShots("kafaPunch"), 2u);
  EXPECT_GT(most, 20.0f);  // red falls backwards, to positive pitch
  // Now 2.1 s after the first hit. Had the second hit, at 1.5 s, restarted the stun, it would last
  // until 3.5 s.
  engine.runSeconds(0.6);
  EXPECT_FALSE(p.isStunnedKafaPunch);
  EXPECT_TRUE(p.balanceToBalance);
  EXPECT_FLOAT_EQ(p.maxAngular, PlayerController2::kMaxAngularAfterStun);
}

// Drives a part's sensor with a contact from a real kicking leg of the scene.
class KickSensor : public Players {
 protected:
  // Calls the handler directly, so the touch happens right where the test stands, with the gates
  // as just set and no physics step in between. The contact lies at the centre of the struck part.
  void touch(const char* partName, const char* legName) {
    Collision c;
    c.gameObject = &obj(legName);
    c.contacts.push_back({obj(partName).transform().position(), Vec3(0, 0, 1), -0.01f});
    obj(partName).getComponent<CheckOnGorund>()->onCollisionEnter(c);
  }
  // Adds up three sounds, so a test need not know which of them a kick plays.
  size_t punches() {
    return audio().countOneShots("punch1") + audio().countOneShots("punch2") +
           audio().countOneShots("punch3");
  }
};

TEST_F(KickSensor, AnOpponentsKickRegistersOnlyWithTheLegOutAndEveryGateOpen) {
  settle();
  struct Case {
    bool shooting, matchGate, bodyGate, registers;
  };
  // The first row has everything open and the others shut exactly one condition, so a failing row
  // names the condition that was ignored.
  for (Case c : {Case{true, true, true, true}, Case{false, true, true, false},
                 Case{true, false, true, false}, Case{true, true, false, false}}) {
    PlayerController2& kicker = pc("BluePlayer2");
    PlayerController2& victim = pc("RedPlayer1");
    kicker.isShootingNow = c.shooting;
    main->kickFlagEnable = c.matchGate;
    victim.kickSoundEnableFlag = c.bodyGate;
    audio().clear();
    const size_t objects = engine.scene().objects().size();
    touch("RedPlayer1Spine_jnt", "BluePlayer2LowerLeg_Right_jnt");
    EXPECT_EQ(punches() > 0, c.registers);
    EXPECT_EQ(!victim.balanceToBalance2, c.registers);                  // the kick pause
    EXPECT_EQ(engine.scene().objects().size() > objects, c.registers);  // the hit smoke
    engine.runSeconds(1.0);                                             // every lock opens again
    // A gate that the row itself shut is opened by hand, so one row cannot decide the outcome of
    // the next.
    main->kickFlagEnable = true;
    victim.kickSoundEnableFlag = true;
  }
}

TEST_F(KickSensor, TheMatchWideGateLetsOneKickEffectThroughPerThreeQuartersOfASecond) {
  settle();
  pc("BluePlayer2").isShootingNow = true;
  pc("RedPlayer2").isShootingNow = true;
  audio().clear();
  touch("RedPlayer1Spine_jnt", "BluePlayer2LowerLeg_Right_jnt");
  touch("BluePlayer1Spine_jnt", "RedPlayer2LowerLeg_Left_jnt");  // another body, same step
  EXPECT_FALSE(main->kickFlagEnable);
  EXPECT_TRUE(pc("BluePlayer1").balanceToBalance2);
  // The touches fall at 0, 0.5 and 0.8 s. The refused one at 0.5 s must not restart the 0.75 s
  // lock, or the last would be refused as well.
  engine.runSeconds(0.5);
  touch("BluePlayer1Spine_jnt", "RedPlayer2LowerLeg_Left_jnt");
  EXPECT_TRUE(pc("BluePlayer1").balanceToBalance2);
  engine.runSeconds(0.3);
  touch("BluePlayer1Spine_jnt", "RedPlayer2LowerLeg_Left_jnt");
  EXPECT_FALSE(pc("BluePlayer1").balanceToBalance2);
}

TEST_F(KickSensor, ATeamMatesKickCountsOnlyFromBehind) {
  settle();
  // The blue striker stands ahead of its goalkeeper: the keeper's kick reaches it from behind.
  struct Case {
    const char* part;
    const char* leg;
    const char* kicker;
    const char* victim;
    bool registers;
  };
  for (Case c : {Case{"BluePlayer2Spine_jnt", "BluePlayer1LowerLeg_Right_jnt", "BluePlayer1",
                      "BluePlayer2", true},
                 Case{"BluePlayer1Spine_jnt", "BluePlayer2LowerLeg_Right_jnt", "BluePlayer2",
                      "BluePlayer1", false},
                 Case{"RedPlayer2Spine_jnt", "RedPlayer1LowerLeg_Left_jnt", "RedPlayer1",
                      "RedPlayer2", true}}) {
    pc(c.kicker).isShootingNow = true;
    const bool before = main->kickFriendFlagEnable;
    // A lock left shut by the row before would look like a registered kick, so an open one is
    // required first.
    ASSERT_TRUE(before);
    touch(c.part, c.leg);
    EXPECT_EQ(!main->kickFriendFlagEnable, c.registers) << c.part;
    EXPECT_EQ(!pc(c.victim).kickFriendSoundEnableFlag, c.registers) << c.part;
    EXPECT_TRUE(pc(c.victim).balanceToBalance2) << "a team-mate's kick makes no pause";
    pc(c.kicker).isShootingNow = false;
    engine.runSeconds(1.0);
  }
}

TEST_F(Players, AFrozenBodyNeitherFallsNorJumpsUntilUnfrozen) {
  settle();
  PlayerController2& p = pc("RedPlayer1");
  p.freezePlayer();
  for (GameObject* part : p.physicsParts_)
    EXPECT_TRUE(part->getComponent<Rigidbody>()->isKinematic());
  const Vec3 at = p.transform().position();
  p.KickHold();
  // Long enough for a jump or a fall to show, had the press or gravity had an effect on the frozen
  // parts.
  engine.runSeconds(0.6);
  EXPECT_NEAR(glm::distance(p.transform().position(), at), 0.0f, 1e-3f);
  p.KickRelease();
  p.unfreezePlayer();
  EXPECT_FALSE(p.r->isKinematic());
  // Gives the released body time to rest on its feet again before the press that must lift it.
  engine.runSeconds(0.3);
  p.KickHold();
  engine.runSeconds(0.2);
  EXPECT_GT(p.transform().position().y, at.y + 0.2f);
}

TEST(BodyTuningFile, MissingOrBrokenValuesAreAClearError) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("trelvado-bodytuning-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "bodies.json";
  struct Case {
    const char* text;
    const char* mentions;
  };
  // Three depths of failure: text that does not parse, a missing section, and a word where a
  // number belongs. The message has to name the culprit.
  for (Case c : {Case{"[1,", "not valid JSON"}, Case{"{}", "controller"},
                 Case{R"({"controller":{"ziplama_factor":{"goalkeeper":"high","striker":1}}})",
                      "goalkeeper"}}) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // loading, and it overwrites the previous row's file.
    std::ofstream(file) << c.text;
    try {
      loadBodyTuning(dir);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
  // With the directory gone, the next load covers the missing file.
  std::filesystem::remove_all(dir);
  EXPECT_THROW(loadBodyTuning(dir), std::runtime_error);
  EXPECT_NO_THROW(loadBodyTuning(assetsDir()));
}

}  // namespace
