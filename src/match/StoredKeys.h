#pragma once

// Every key of the preference store, spelled once. Other code names keys only through these.
// Absent ints read 0 and absent texts read "".

#include <array>
#include <string>
#include <string_view>

#include "platform/prefs.h"

namespace tv::keys {

// ---- Device identity and online state ----
inline constexpr IntKey firstTimeOpen{"firstTimeOpen"};  // 1 once the device identity exists
inline constexpr TextKey phone_id{"phone_id"};           // six-digit device id
inline constexpr TextKey currentHash{"currentHash"};  // request hash, 32 lowercase hex characters
inline constexpr IntKey alreadyRegisteredAsUser{
    "alreadyRegisteredAsUser"};                 // 1 after a successful nickname registration
inline constexpr TextKey myUserID{"myUserID"};  // the game server's user id of the player
inline constexpr TextKey myRUserID{
    "myRUserID"};  // myUserID + "_" + phone_id, the identity after registration
inline constexpr TextKey myUserNickName{"myUserNickName"};  // the player's nickname
inline constexpr TextKey netStatus_{
    "netStatus_"};  // connectivity status name; online only while "NetVerified"
inline constexpr TextKey myCurrentMultiplayerScore{
    "myCurrentMultiplayerScore"};  // online score as last reported by the server
inline constexpr TextKey lastJoinedRoomId{
    "lastJoinedRoomId"};  // "1", "2" or "3": room of the current or last online match
inline constexpr IntKey isMultiplayer_{
    "isMultiplayer_"};  // 1 while an online match is set up or running
inline constexpr IntKey whichMultiplayer{
    "whichMultiplayer"};                             // written 1 with isMultiplayer_; never read
inline constexpr IntKey currentSide{"currentSide"};  // online side of the player: 0 red, 1 blue
inline constexpr IntKey WhichOppFound_{
    "WhichOppFound_"};  // number of candidate opponents of the last search

// ---- World cup ----
inline constexpr TextKey currentCountryIOC{"currentCountryIOC"};  // chosen world cup country code
inline constexpr TextKey sessionID{"sessionID"};                  // world cup session id
inline constexpr IntKey isInTheCup{"isInTheCup"};                 // 1 while joined to the world cup
inline constexpr IntKey firstTimeChoose{
    "firstTimeChoose"};  // 1 once the country choice was offered
inline constexpr IntKey isTodayMatchAvailable{
    "isTodayMatchAvailable"};  // 1 a match today, 0 tomorrow; written only
inline constexpr TextKey worldCupScoreTakenFor{
    "worldCupScoreTakenFor"};  // "<country> <kick-off>" of the last match whose score was taken

// ---- Gold, rewards and adverts ----
inline constexpr IntKey currentGold_{
    "currentGold_"};  // the gold wallet, the only copy of the balance
inline constexpr IntKey FirstLogin{
    "FirstLogin"};  // 1 once the first-launch gold and form locks ran
inline constexpr IntKey LastReward{"LastReward"};  // last day claimed in the daily sequence
inline constexpr TextKey LastRewardTime{
    "LastRewardTime"};  // moment of the last daily claim, round-trip date-time text
inline constexpr TextKey TimedRewardsTime{
    "TimedRewardsTime"};  // start of the running timed-reward countdown, round-trip text
inline constexpr IntKey isThisDailyReward2xGainer{
    "isThisDailyReward2xGainer"};  // 1 while the video shown doubles the daily reward
inline constexpr IntKey isThisTimedReward2xGainer{
    "isThisTimedReward2xGainer"};  // 1 while the video shown doubles the timed reward
inline constexpr IntKey isThisReward_50PlusGold{
    "isThisReward_50PlusGold"};  // 1 while the video shown pays 50 gold
inline constexpr TextKey dailyRewInPanelCloseTrigger{
    "dailyRewInPanelCloseTrigger"};  // "1" after a daily-reward video paid; written only
inline constexpr TextKey timedRewInPanelCloseTrigger{
    "timedRewInPanelCloseTrigger"};  // "1" after a timed-reward video paid; written only
inline constexpr IntKey adsShowd{
    "adsShowd"};  // launches left before the house advert shows again; 0 shows it

// ---- Match, settings and camera ----
inline constexpr IntKey firstStartStatus{
    "firstStartStatus"};  // 1 after the first launch stored the setting defaults
inline constexpr IntKey twoButtonsToggleStatus{
    "twoButtonsToggleStatus"};  // non-zero one button per side, 0 two buttons
inline constexpr IntKey replaysToggleStatus{
    "replaysToggleStatus"};  // 1 the replay button shows at goals
inline constexpr IntKey musicToggleStatus{"musicToggleStatus"};      // non-zero music off
inline constexpr IntKey effectToggleStatus{"effectToggleStatus"};    // non-zero sound effects off
inline constexpr IntKey endlessToggleStatus{"endlessToggleStatus"};  // non-zero endless mode
inline constexpr IntKey EVERYPLAYFULLCLOSE{
    "EVERYPLAYFULLCLOSE"};  // 1 hides the replay buttons; nothing writes it
inline constexpr IntKey currentCam_{
    "currentCam_"};  // active match camera 0, 1 or 2; 1 at every launch
inline constexpr IntKey redScorePref{
    "redScorePref"};  // red's score after its latest goal; written only
inline constexpr IntKey blueScorePref{
    "blueScorePref"};  // blue's score after its latest goal; written only
inline constexpr IntKey playedGameCount{
    "playedGameCount"};  // matches finished outside endless mode
inline constexpr IntKey turnedMenuCount{
    "turnedMenuCount"};  // returns from a running match to the menu

// ---- Match options and outfits ----
inline constexpr IntKey powerUpStatus_{"powerUpStatus_"};  // 0 power-ups on, 1 off
inline constexpr IntKey weatherStatus_{"weatherStatus_"};  // 0 normal, 1 rain, 2 snow
inline constexpr TextKey matchRuleSet{
    "matchRuleSet"};  // "CLASSIC" or "SKILL"; absent or unknown: what a new game plays by
inline constexpr TextKey cpuLevel{
    "cpuLevel"};  // "EASY", "NORMAL" or "HARD", the computer of one-player and tournament matches
inline constexpr IntKey sira_bluepivot{
    "sira_bluepivot"};  // committed form index 0-39 of the blue goalkeeper
inline constexpr IntKey sira_blueguard{
    "sira_blueguard"};  // committed form index 0-39 of the blue striker
inline constexpr IntKey sira_redpivot{
    "sira_redpivot"};  // committed form index 0-39 of the red goalkeeper
inline constexpr IntKey sira_redguard{
    "sira_redguard"};  // committed form index 0-39 of the red striker
inline constexpr IntKey sira_bluepivot2{
    "sira_bluepivot2"};  // form index previewed for the blue goalkeeper
inline constexpr IntKey sira_blueguard2{
    "sira_blueguard2"};  // form index previewed for the blue striker
inline constexpr IntKey sira_redpivot2{
    "sira_redpivot2"};  // form index previewed for the red goalkeeper
inline constexpr IntKey sira_redguard2{
    "sira_redguard2"};  // form index previewed for the red striker
inline constexpr IntKey sira_customizePanel{
    "sira_customizePanel"};  // customization tab and launch path: 0/1 one player, 2/3 two players
inline constexpr IntKey blue1hair{"blue1hair"};    // chosen hair look of blue
inline constexpr IntKey blue1shirt{"blue1shirt"};  // chosen shirt look of blue
inline constexpr IntKey blue1shoes{"blue1shoes"};  // chosen shoe look of blue
inline constexpr IntKey red1hair{"red1hair"};      // chosen hair look of red
inline constexpr IntKey red1shirt{"red1shirt"};    // chosen shirt look of red
inline constexpr IntKey red1shoes{"red1shoes"};    // chosen shoe look of red

// Form locks: "formalarLockStatus" + slot + k, 1 locked and 0 unlocked, for each slot and k = 0
// ... 39.
namespace formSlot {
inline constexpr std::string_view BluePivot = "BluePivot";
inline constexpr std::string_view BlueGuard = "BlueGuard";
inline constexpr std::string_view RedPivot = "RedPivot";
inline constexpr std::string_view RedGuard = "RedGuard";
}  // namespace formSlot

struct FormLockSlot {
  std::string_view name;  // one of the formSlot names
};
inline constexpr std::array<FormLockSlot, 4> formLockSlots{{
    {formSlot::BluePivot},
    {formSlot::BlueGuard},
    {formSlot::RedPivot},
    {formSlot::RedGuard},
}};
inline constexpr int formCount = 40;

// The lock key of form k of a slot, e.g. formalarLockStatus(formSlot::RedGuard, 17) is
// "formalarLockStatusRedGuard17".
inline std::string formalarLockStatus(std::string_view slot, int k) {
  std::string key = "formalarLockStatus";
  key += slot;
  key += std::to_string(k);
  return key;
}

// ---- Offline tournament ----
inline constexpr IntKey is_in_tournament{"is_in_tournament"};  // 1 while a paid cup is in progress
inline constexpr IntKey whichTournament{"whichTournament"};    // the cup being played, 1-3
inline constexpr IntKey CountrySelected{"CountrySelected"};    // 1 after the country pick
inline constexpr TextKey currentCountry{
    "currentCountry"};  // the player's country code, its flag sprite name
inline constexpr IntKey currentCountry_id{
    "currentCountry_id"};                                  // index 0-15 of the player's country
inline constexpr IntKey oppCountry_id1{"oppCountry_id1"};  // index 0-15 of the first opponent
inline constexpr IntKey oppCountry_id2{"oppCountry_id2"};  // index 0-15 of the second opponent
inline constexpr IntKey oppCountry_id3{"oppCountry_id3"};  // index 0-15 of the third opponent
inline constexpr IntKey turnuvaReadymatch1Start{
    "turnuvaReadymatch1Start"};  // the next one-player launch is the first fixture match
inline constexpr IntKey turnuvaReadymatch2Start{
    "turnuvaReadymatch2Start"};  // the next one-player launch is the second fixture match
inline constexpr IntKey isThisTournamentMatch{
    "isThisTournamentMatch"};  // 1 while a tournament match is launched or played
inline constexpr IntKey tournamentMatchStatus{
    "tournamentMatchStatus"};  // 1 or 2: which fixture match is being played
inline constexpr IntKey sagAltKazanan{"sagAltKazanan"};  // 0 or 1: winner of the other semi-final
inline constexpr IntKey tournament_firstMatch_Status{
    "tournament_firstMatch_Status"};  // 1 the first match was won
inline constexpr IntKey tournament_secondMatch_Status{
    "tournament_secondMatch_Status"};  // 1 the second match was won
inline constexpr IntKey tournament_1completed_1time{
    "tournament_1completed_1time"};  // 1 once cup 1 was won (opens cup 2); never reset
inline constexpr IntKey tournament_2completed_1time{
    "tournament_2completed_1time"};  // 1 once cup 2 or 3 was won (opens cup 3); never reset

}  // namespace tv::keys
