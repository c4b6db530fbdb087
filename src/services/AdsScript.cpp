/*
 * Owns a single banner together with the subscriptions tied to it. The request methods create the
 * banner, subscribe and then load; Forget undoes this, dropping the subscriptions before it
 * destroys the banner. A failed bottom load passes through Forget and leaves a timed routine that
 * calls RequestBannerBotton again, with the growing wait kept in m_Run between attempts.
 */
#include "services/AdsScript.h"

#include <algorithm>
#include <cstdio>

#include "platform/ads/MobileAds.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/scripting/EventBus.h"
#include "settings/AdsSettings.h"

namespace {

// Waits on the real clock, so slowing or pausing game time does not hold the retry back.
engine::Routine RetryAfter(AdsScript& script, float seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  script.RequestBannerBotton();
}

// The match is exact and case-sensitive: "male" gives Unknown.
ads::Gender GenderOf(const std::string& name) {
  if (name == "Male") return ads::Gender::Male;
  if (name == "Female") return ads::Gender::Female;
  return ads::Gender::Unknown;
}

ads::Date DateOf(const std::string& text) {
  ads::Date d;
  // A partial match is discarded whole: "2001-7" fills year and month but converts only two
  // fields, so the date goes back to its default.
  if (std::sscanf(text.c_str(), "%d-%d-%d", &d.year, &d.month, &d.day) != 3) d = {};
  return d;
}

}  // namespace

void AdsScript::Start() { ads::MobileAds::Initialize(GameBalance::AdsSettings::Current().AppId()); }

void AdsScript::OnDestroy() { Forget(); }

ads::AdRequest AdsScript::CreateAdRequest() const {
  const GameBalance::AdsSettings& s = GameBalance::AdsSettings::Current();
  ads::AdRequest::Builder builder;
  builder.AddTestDevice(s.EmulatorTestDevice()).AddTestDevice(s.TestDeviceId());
  for (const std::string& keyword : s.Keywords()) builder.AddKeyword(keyword);
  builder.SetGender(GenderOf(s.Gender())).SetBirthday(DateOf(s.Birthday())).TagForChildDirectedTreatment(s.ChildDirected());
  for (const auto& [key, value] : s.Extras()) builder.AddExtra(key, value);
  return builder.Build();
}

void AdsScript::Hold(std::shared_ptr<ads::BannerView> banner) {
  bannerView = std::move(banner);
}

void AdsScript::Forget() {
  m_Run->opened.Reset();
  m_Run->failed.Reset();
  m_Run->loaded.Reset();
  // bannerView is emptied before Destroy runs, so Holds already answers false for an event raised
  // during the destruction.
  if (auto banner = std::exchange(bannerView, nullptr)) banner->Destroy();
}

void AdsScript::CancelRetry() {
  if (m_Run->retry) StopRoutine(m_Run->retry);
}

void AdsScript::RequestBanner() {
  if (bannerView) return;
  // A bottom retry left waiting could fire after this top banner has gone and put up a bottom one
  // nobody asked for.
  CancelRetry();
  Hold(std::make_shared<ads::BannerView>(GameBalance::AdsSettings::Current().AdaptiveBannerAdId(),
                                         ads::AdSize::FullWidthAnchoredAdaptive(), ads::AdPosition::Top));
  // The handlers are attached before LoadAd, so an early result is not missed.
  m_Run->opened = bannerView->OnAdOpening.Subscribe([this](ads::BannerView& b) { HandleAdOpened(b); });
  m_Run->failed = bannerView->OnAdFailedToLoad.Subscribe(
      [this](ads::BannerView& b, const ads::AdError& e) { HandleAdFailedToLoad(b, e); });
  bannerView->LoadAd(CreateAdRequest());
}

void AdsScript::RequestBannerBotton() {
  m_Run->retry = {};  // a retry that just ran is over
  if (bannerView) return;
  Hold(std::make_shared<ads::BannerView>(GameBalance::AdsSettings::Current().AdaptiveBannerAdId(),
                                         ads::AdSize::FullWidthAnchoredAdaptive(), ads::AdPosition::BottomRight));
  m_Run->failed = bannerView->OnAdFailedToLoad.Subscribe(
      [this](ads::BannerView& b, const ads::AdError& e) { BottomHandleAdFailedToLoad(b, e); });
  m_Run->loaded = bannerView->OnAdLoaded.Subscribe([this](ads::BannerView& b) {
    if (Holds(b)) m_Run->retrySeconds = kFirstRetrySeconds;
  });
  bannerView->LoadAd(CreateAdRequest());
}

void AdsScript::BannerSetPositionTOP() {
  if (bannerView) bannerView->SetPosition(ads::AdPosition::Top);
}

void AdsScript::BannerSetPositionBottom() {
  if (bannerView) bannerView->SetPosition(ads::AdPosition::BottomRight);
}

void AdsScript::removeBanner() {
  // No banner is held while a retry waits, so the retry is cancelled outside the banner check.
  CancelRetry();
  if (bannerView) Forget();
}

void AdsScript::HandleAdOpened(ads::BannerView& sender) {
  if (!Holds(sender)) return;
  // The banner is let go before the broadcast, so a script that answers with a new request is not
  // turned away by the old one.
  Forget();
  scripting::BroadcastAll("AdOpened");
}

void AdsScript::HandleAdFailedToLoad(ads::BannerView& sender, const ads::AdError&) {
  if (!Holds(sender)) return;
  // The held banner stays where it is, empty; only a missing one is asked for again.
  if (!bannerView) RequestBanner();
}

void AdsScript::BottomHandleAdFailedToLoad(ads::BannerView& sender, const ads::AdError& error) {
  if (!Holds(sender)) return;
  Forget();
  // The wait is read before it is doubled, so failures in a row wait 1, 2, 4, 8, 16, 32 and then
  // 60 s, where 64 is capped.
  const float wait = m_Run->retrySeconds;
  m_Run->retrySeconds = std::min(kMaxRetrySeconds, wait * 2.0f);
  engine::Log::Warning("Ads: bottom banner failed to load ({0}); asking again in {1} s", error.message, wait);
  CancelRetry();
  m_Run->retry = StartRoutine("RetryBannerBottom", RetryAfter(*this, wait));
}
