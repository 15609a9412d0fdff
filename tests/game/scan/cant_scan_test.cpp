/*
 * Follows a player whose car is not recognised from the pop-up through photo mode to the support
 * mail. A recording composer stands in for the platform's mail service, so the tests can read the
 * message and decide whether mail is available. At each stage they check which of the two canvases
 * is showing, because the scan interface has to return on the sent, cancelled and no-mail paths
 * alike.
 */
#include <gtest/gtest.h>

#include "game/garage/popup_controller.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "tests/game/scan/scan_fixture.h"

namespace kestrova::testing {
namespace {

// Answers inside Compose itself, so the sender's callback runs before Compose returns and no later
// frame has to deliver the result.
class RecordingMail : public MailComposer {
 public:
  bool CanSendMail() const override { return canSend; }
  void Compose(const MailMessage& message, std::function<void(MailResult)> done) override {
    messages.push_back(message);
    done(MailResult::Saved);
  }
  bool canSend = true;
  std::vector<MailMessage> messages;
};

bool CanvasOn(CarScanManager& scan) { return scan.gameObject().GetComponent<ui::Canvas>()->enabled(); }

void ChoosePhotoMode(ScanGame& game) {
  game.scan().PressCantScan();
  PopupInfo* popup = PopupController::Instance()->GetPanel("CantScanPopup");
  // A failed ASSERT leaves only this helper, not the test that called it; it also keeps the null
  // pop-up from being dereferenced below.
  ASSERT_NE(popup, nullptr);
  popup->ConfirmButton->onClick.Invoke();
  EXPECT_FALSE(popup->gameObject().activeInHierarchy());
}

TEST(CantScan, PhotoModeShutterAndTheSupportMail) {
  ScanGame game;
  RecordingMail mail;
  NativeServices services = NativeServices::Current();
  // Only the composer is replaced in a copy of the current services. The pointer refers to a
  // local, so Install({}) at the end withdraws it before the local is gone.
  services.mailComposer = &mail;
  NativeServices::Install(services);

  ChoosePhotoMode(game);
  EXPECT_EQ(game.analytics().Count("CantScanCar"), 1);
  EXPECT_FALSE(CanvasOn(game.scan()));
  EXPECT_TRUE(game.scan().photoModeCanvas->activeSelf());

  game.scan().TakePicture();  // no fader here: the mail follows at once
  game.world().Step(1);
  ASSERT_EQ(mail.messages.size(), 1u);
  const MailMessage& m = mail.messages[0];
  EXPECT_EQ(m.subject, "Kestrova - Can't Scan my Car");
  EXPECT_EQ(m.to, std::vector<std::string>{Settings::GetString("supportMail")});
  // rfind with position 0 can match only at the start, so a result of 0 means the body begins with
  // this text; what follows the device label is left open.
  EXPECT_EQ(m.body.rfind("Please precise the car model you can't scan: \nPlayer ID : " +
                             SystemInfo::deviceUniqueIdentifier() + "\nDevice ID : ",
                         0),
            0u);
  EXPECT_NE(m.body.find("\nSystem Language : "), std::string::npos);
  EXPECT_TRUE(m.attachmentPaths.empty());  // headless: no screen to take a picture of
  EXPECT_TRUE(game.world().log().Contains("Finished sending screenshot with result Saved"));
  EXPECT_EQ(game.analytics().Count("SupportRequestSent"), 1);
  EXPECT_TRUE(CanvasOn(game.scan()));
  EXPECT_FALSE(game.scan().photoModeCanvas->activeSelf());

  // Cancelled: the pop-up closes and the scan goes on.
  game.scan().PressCantScan();
  PopupController::Instance()->GetPanel("CantScanPopup")->CancelButton->onClick.Invoke();
  EXPECT_TRUE(CanvasOn(game.scan()));
  EXPECT_FALSE(game.scan().photoModeCanvas->activeSelf());
  NativeServices::Install({});
}

TEST(CantScan, WithoutMailTheInterfaceComesBack) {
  ScanGame game;
  RecordingMail mail;
  mail.canSend = false;
  NativeServices services = NativeServices::Current();
  services.mailComposer = &mail;
  NativeServices::Install(services);
  ChoosePhotoMode(game);
  game.scan().TakePicture();
  // With canSend false, Compose must not be called, and the interface has to be back without a
  // frame being stepped.
  EXPECT_TRUE(mail.messages.empty());
  EXPECT_TRUE(CanvasOn(game.scan()));
  EXPECT_FALSE(game.scan().photoModeCanvas->activeSelf());
  EXPECT_EQ(game.analytics().Count("SupportRequestSent"), 0);
  // Photo mode is entered and left directly here, without a picture, to cover the way out that
  // sends nothing.
  game.scan().PhotoMode();
  game.scan().ClosePhotoMode();
  EXPECT_TRUE(CanvasOn(game.scan()));
  NativeServices::Install({});
}

}  // namespace
}  // namespace kestrova::testing
