#pragma once
// The native services the app chose at start-up. Non-owning: the app keeps the backends
// alive for the whole run and installs them before any game object is created.

namespace kestrova {

class GameServices;
class Leaderboards;
class CloudStore;
class MailComposer;
class ShareSheet;

struct NativeServices {
  GameServices* gameServices = nullptr;
  Leaderboards* leaderboards = nullptr;
  CloudStore* cloudStore = nullptr;
  MailComposer* mailComposer = nullptr;
  ShareSheet* shareSheet = nullptr;

  static void Install(const NativeServices& services);
  // The installed set; fields stay null for services the app did not provide.
  static const NativeServices& Current();
};

}  // namespace kestrova
