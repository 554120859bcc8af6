#pragma once
// The game's layer over the ads plug-in: a facade the screens call by ad name, and a backend
// that talks to the plug-in and listens to its events. Without a plug-in every call does
// nothing and no ad is ever available.

#include <string>

class AdverraAdsHelper {
  public:
    static std::string TopBannerAd;
    static std::string BottomBannerAd;
    static std::string FullScreenAd;
    static std::string RewardVideoAd;
    // Settings key set true when the next reward is granted.
    static std::string RewardItem;
    // The banner last shown by showBannerAd.
    static std::string LastBannerAd;
    static bool isBannerAdHidden;

    static void initializeAdverraAds();
    static void loadBannerAd(const std::string& name);
    static void showBannerAd(const std::string& name);
    static void hideBannerAd(const std::string& name);
    static void loadFullScreenAd();
    static void showFullScreenAd();
    static void loadRewardVideoAd();
    // Starts the rewarded video when one is ready (pausing the game) and returns true; else
    // tells the player no video is available, fetches one and returns false.
    static bool showRewardVideoAd(const std::string& item);
    static bool isAdAvailable(const std::string& name);
    // Initial values of every member (tests).
    static void resetForTests();
};

// The backend. Its one listener instance lives for the whole process.
class AdverraAdMobHelper {
  public:
    static void initializeAdMob();
    static void loadBannerAd(const std::string& name);
    static void showBannerAd(const std::string& name);
    static void hideBannerAd(const std::string& name);
    static void loadFullScreenAd();
    static void showFullScreenAd();
    static void loadRewardVideoAd();
    static bool showRewardVideoAd(const std::string& item);
    static bool isAdAvailable(const std::string& name);
};
