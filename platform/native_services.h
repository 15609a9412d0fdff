#pragma once
// Native services: game-services sign-in, leaderboards, the cloud key-value store, the mail
// composer and the share sheet. Every completion runs on the main thread.
#include "platform/native_services/cloud_store.h"
#include "platform/native_services/game_services.h"
#include "platform/native_services/leaderboards.h"
#include "platform/native_services/mail_composer.h"
#include "platform/native_services/services_registry.h"
#include "platform/native_services/share_sheet.h"
