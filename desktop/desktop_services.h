#pragma once
// The desktop host's services to the game, installed once the view and the director exist and
// before the game starts: the native alert dialog ("showNativeAlert"), sharing ("shareGame"),
// opening web pages ("openURL") and, unless --ads off, the test-ads plug-in. Everything is
// drawn through one node set as the director's notification node and driven by one frame hook.

#include "desktop/desktop_dialog.h"
#include "desktop/desktop_host.h"
#include "desktop/desktop_share.h"
#include "desktop/test_ads.h"

#include <string>

namespace desktop {

struct DesktopServices {
    engine::Node* overlay = nullptr; // the notification node
    DesktopDialogs* dialogs = nullptr;
    Toasts* toasts = nullptr;
    TestAds* ads = nullptr; // null with --ads off
    bool headless = false;
    // Where shared pictures go; empty: the user's pictures folder, looked up at each share.
    std::string picturesFolder;
};

// Installs the services. Headless runs open no browser (the call is only recorded) and copy
// shared pictures into "Pictures" under the writable directory rather than the user's.
// picturesFolder, when given, replaces the pictures folder (tests).
void installDesktopServices(const DesktopOptions& options, const std::string& picturesFolder = {});
// Removes them again: host methods, the ads plug-in, the alert provider, listeners, the
// notification node. Call before the director is destroyed.
void uninstallDesktopServices();
// The installed services, or null.
DesktopServices* desktopServices();

// The "shareGame" handler: copies the writable file name out and shows where it went.
void shareToPictures(const std::string& name);
// The "openURL" handler: xdg-open with the address as its one argument (no shell); only http
// and https addresses. Returns whether a browser was started (headless: true, nothing runs).
bool openURLOnDesktop(const std::string& url);

} // namespace desktop
